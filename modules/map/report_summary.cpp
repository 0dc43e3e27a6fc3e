/*
 * Builds the text of one battle report and shows it in a modal frame. Two static functions turn
 * the report into a title and a block of lines, and the constructor puts them into labels, so
 * nothing of the report itself is kept. The close button and the modal's dismiss callback both
 * lead to close(), which takes the summary off the modal stack before it is freed.
 */
#include "modules/map/report_summary.hpp"

#include "core/i18n.hpp"
#include "core/ui.hpp"
#include "modules/map/map_style.hpp"
#include "platform/button.hpp"
#include "platform/containers.hpp"
#include "platform/label.hpp"
#include "ui/components/modal_frame.hpp"
#include "ui/theme/palette.hpp"

namespace tw {

namespace pal = palette::map;

namespace {

std::string tr(std::string_view key) { return I18n::instance().t(key); }

std::string kind_text(const std::string& kind) {
    // A missing translation is recognised by the lookup handing back the key itself; the raw kind
    // is then shown instead of "report." and the kind.
    const std::string key = "report." + kind;
    std::string text = tr(key);
    return text == key ? kind : text;
}

std::string side_line(const BattleSide& side, std::string_view default_name_key) {
    const std::string name = side.name.empty() ? tr(default_name_key) : side.name;
    return I18n::instance().tf("report.side",
                               {{"name", name}, {"sent", side.sent}, {"left", side.left}});
}

}  // namespace

std::string ReportSummary::title_for(const BattleSummary& r) {
    return "[" + tr(r.win ? "battle.victory" : "battle.defeat") + "] " + kind_text(r.kind);
}

std::string ReportSummary::lines_for(const BattleSummary& r) {
    const I18n& i = I18n::instance();
    std::string text;
    // The target's name wins; without one the line names both sides, each falling back to its
    // translated role. An attacker "Ann" and an unnamed defender give "Ann vs " and the word for
    // defender.
    if (!r.target_name.empty())
        text = r.target_name;
    else
        text = (r.attacker.name.empty() ? i.t("battle.attacker") : r.attacker.name) + " vs " +
               (r.defender.name.empty() ? i.t("battle.defender") : r.defender.name);
    // An empty outcome adds no line, so no blank row is left in the text.
    if (!r.outcome.empty()) text += "\n" + r.outcome;
    text += "\n" + side_line(r.attacker, "battle.attacker");
    text += "\n" + side_line(r.defender, "battle.defender");
    text += "\n" + i.tf("report.rounds", "n", r.rounds);
    text += "\n" + i.t("battle.loot") + ": " + std::to_string(r.wood) + " " + i.t("resource.wood") +
            ", " + std::to_string(r.stone) + " " + i.t("resource.stone") + ", " +
            std::to_string(r.gold) + " " + i.t("resource.gold");
    return text;
}

ReportSummary::ReportSummary(const BattleSummary& report) {
    name = "report_summary";
    panel_ = build_modal_frame(*this, MIN_WIDTH);
    panel_->set_style(MapStyle::panel_box());
    auto* col = panel_->add<VBox>(18);
    title_ = MapStyle::add_label(*col, title_for(report), MapStyle::TITLE_SIZE,
                                 report.win ? pal::VICTORY : pal::DEFEAT);
    title_->name = "summary_title";
    title_->set_overflow(Overflow::Ellipsis);
    lines_ = MapStyle::add_label(*col, lines_for(report), MapStyle::TEXT_SIZE, pal::TEXT);
    lines_->name = "summary_lines";
    lines_->set_wrap(true);
    Button* close_btn = MapStyle::add_button(*col, tr("common.close"), true);
    close_btn->name = "summary_close";
    close_btn->pressed.connect(lifetime(), [this] { close(); });
    // Comes last, once the panel has its full content. The callback captures this, so the
    // registration must not outlive the summary; close() and the destructor both remove it.
    present_modal(*this, *panel_, [this] { close(); });
}

ReportSummary::~ReportSummary() {
    // Covers a summary destroyed without close(), for instance along with its parent. The UI
    // instance may already be gone by then, hence the check.
    if (UI::has_instance()) UI::instance().unregister_modal(this);
}

void ReportSummary::close() {
    if (UI::has_instance()) UI::instance().unregister_modal(this);
    // Hidden at once but freed later: close() can run inside the close button's own signal, and
    // deleting the button there would destroy the handler while it runs.
    hide();
    queue_free();
}

void ReportSummary::draw(Canvas& canvas) { draw_modal_veil(*this, canvas); }

}  // namespace tw
