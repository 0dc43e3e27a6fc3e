/*
 * Builds a fixed column of heading, search row, founding form and scrollable result list, then
 * swaps only the contents of that list. Button presses and submitted text go straight to the
 * AllianceScreen, which must outlive this view because it is held by reference. Answers come back
 * through show_searching, show_results and show_failure, each of which empties the list before
 * filling it. The emblem and colour picks live in the screen, while this view changes just the
 * preview to match.
 */
#include "modules/alliance/alliance_browser.hpp"

#include "core/i18n.hpp"
#include "modules/alliance/alliance_screen.hpp"
#include "modules/alliance/emblem_rect.hpp"
#include "modules/alliance/social_ui.hpp"
#include "platform/button.hpp"
#include "platform/files.hpp"
#include "platform/label.hpp"
#include "platform/scroll_view.hpp"
#include "platform/text_field.hpp"

namespace tw {

namespace {

using namespace SocialUI;

std::string tr(std::string_view key) { return I18n::instance().t(key); }

// A square button of the create form: one look in every state but disabled.
Button* square_button(Node& into, const StyleBox& face, const StyleBox& hover) {
    // The cast back to Button holds because the child handed in on this line is a Button.
    auto* b = static_cast<Button*>(into.add_child(std::make_unique<Button>("")));
    b->set_box_override("normal", face);
    b->set_box_override("pressed", face);
    b->set_box_override("hover", hover);
    b->set_box_override("disabled", face);
    // An empty box replaces the theme's focus look, which goes with the button not taking focus.
    b->set_box_override("focus", StyleBox{});
    b->set_focusable(false);
    b->custom_min_size = {AllianceBrowser::SWATCH, AllianceBrowser::SWATCH};
    b->v_flag = SizeFlag::Center;
    attach_press_anim(*b);
    return b;
}

StyleBox square(Color bg, float border = 0, Color border_color = TRANSPARENT) {
    return StyleBox::flat(bg, AllianceBrowser::SWATCH_RADIUS, border, border_color);
}

}  // namespace

AllianceBrowser::AllianceBrowser(AllianceScreen& screen) : VBox(16), screen_(screen) {
    name = "alliance_browser";
    h_expand = true;
    v_expand = true;
    heading(*this, tr("module.alliance"))->name = "alliance_heading";
    Label* prompt =
        label(*this, tr("alliance.join_prompt"), CAPTION_SIZE, TEXT_MUTE, HAlign::Left, true);
    prompt->name = "join_prompt";
    build_search_row();
    build_create_form();
    heading(*this, tr("alliance.browse"), LABEL_SIZE)->name = "browse_caption";
    auto list = std::make_unique<VBox>(12);
    list->name = "results";
    // The plain pointer is taken before ownership moves into the scroll view below; after the
    // move, list is null.
    results_ = list.get();
    scroll(*this, std::move(list))->name = "results_scroll";
}

void AllianceBrowser::build_search_row() {
    auto* row = add<HBox>(12);
    row->name = "search_row";
    search_ = text_field(*row, tr("alliance.search_ph"), 0);
    search_->name = "search_field";
    search_->h_expand = true;
    Button* go = button(*row, tr("alliance.search"));
    go->name = "search_button";
    // The field is read at the moment of the press, whereas submitting hands the text over itself.
    // Both ways reach the same search call, and an empty query is passed on like any other.
    go->pressed.connect(lifetime(), [this] { screen_.search(search_->text()); });
    search_->submitted.connect(lifetime(), [this](const std::string& q) { screen_.search(q); });
}

void AllianceBrowser::build_create_form() {
    VBox* form = card(*this, PANEL_2, 2, GOLD);
    // card returns the inner column that takes the content, so the name goes on its parent, the
    // panel around it.
    form->parent()->name = "create_form";
    heading(*form, tr("alliance.create_title"), 34)->name = "create_title";

    name_ = text_field(*form, tr("alliance.name_ph"), AllianceLogic::NAME_MAX_CHARS);
    name_->name = "name_field";
    tag_ = text_field(*form, tr("alliance.tag_ph"), AllianceLogic::TAG_MAX_CHARS);
    tag_->name = "tag_field";

    auto* preview_row = form->add<HBox>(16);
    preview_row->name = "preview_row";
    // Starts from the screen's current picks rather than fixed defaults, so a rebuilt form shows
    // what create would use.
    preview_ = static_cast<EmblemRect*>(preview_row->add_child(
        EmblemRect::make(screen_.picked_emblem(), TEXT, PREVIEW_EMBLEM, screen_.picked_color())));
    preview_->name = "preview_emblem";
    label(*preview_row, tr("alliance.preview"), CAPTION_SIZE, TEXT_MUTE)->v_flag = SizeFlag::Center;

    label(*form, tr("alliance.color"), CAPTION_SIZE, TEXT_MUTE)->name = "color_caption";
    auto* swatches = form->add<HBox>(12);
    swatches->name = "swatches";
    for (size_t i = 0; i < palette::social::BANNERS.size(); ++i) {
        const Color c = palette::social::BANNERS[i];
        const StyleBox face = square(c, SWATCH_BORDER, BG);
        // The same face serves for hover, so the colour on offer does not shift under the pointer;
        // the emblem buttons below do lighten.
        Button* b = square_button(*swatches, face, face);
        b->name = "swatch_" + std::to_string(i);
        // The colour is captured by value because c ends with this pass of the loop. The screen
        // records the pick and the preview is recoloured in place, so nothing is rebuilt and the
        // name and tag already typed stay.
        b->pressed.connect(lifetime(), [this, c] {
            screen_.pick_color(c);
            preview_->set_bg(c);
        });
    }

    label(*form, tr("alliance.emblem"), CAPTION_SIZE, TEXT_MUTE)->name = "emblem_caption";
    auto* choices = form->add<HBox>(12);
    choices->name = "emblem_choices";
    for (std::string_view kind : AllianceScreen::EMBLEMS) {
        Button* b = square_button(*choices, square(PANEL), square(lighten(PANEL, 0.08f)));
        b->name = "emblem_" + std::string(kind);
        auto* mark = static_cast<EmblemRect*>(
            b->add_child(EmblemRect::make(std::string(kind), GOLD, CHOICE_EMBLEM)));
        // All four anchors sit at the middle and the offsets are half the emblem size: -20 and 20
        // for an emblem of 40. That centres it in the 56 wide button with 8 left free on each
        // side.
        mark->set_anchors(0.5f, 0.5f, 0.5f, 0.5f, -CHOICE_EMBLEM / 2, -CHOICE_EMBLEM / 2,
                          CHOICE_EMBLEM / 2, CHOICE_EMBLEM / 2);
        // The handler keeps a string of its own, as the pick and the preview are given the kind
        // long after the loop has ended.
        std::string k(kind);
        b->pressed.connect(lifetime(), [this, k] {
            screen_.pick_emblem(k);
            preview_->set_kind(k);
        });
    }

    create_ = button(*form, tr("alliance.create_btn"));
    create_->name = "create_button";
    // Name and tag are read when pressed and passed on as typed; the only limit applied in this
    // view is the length given to each field.
    create_->pressed.connect(lifetime(), [this] { screen_.create(name_->text(), tag_->text()); });
}

// Called first by the three show methods, so a placeholder, rows or a message never pile up on an
// earlier answer.
void AllianceBrowser::clear_results() {
    for (auto& child : results_->children()) child->queue_free();
}

void AllianceBrowser::show_searching() {
    clear_results();
    skeleton(*results_, SEARCHING_HEIGHT)->name = "searching";
}

void AllianceBrowser::show_results(const std::vector<AllianceSummary>& alliances) {
    clear_results();
    if (alliances.empty()) {
        empty_state(*results_, "flag", tr("alliance.none_found"), tr("alliance.none_found_sub"));
        return;
    }
    // The index, counted from 0, goes into the node names: the third alliance gets alliance_row_2
    // and join_2.
    for (size_t i = 0; i < alliances.size(); ++i) add_row(alliances[i], i);
}

void AllianceBrowser::show_failure(const std::string& reason) {
    clear_results();
    empty_state(*results_, "flag", tr("alliance.search_failed"), reason)->name = "search_failed";
}

void AllianceBrowser::add_row(const AllianceSummary& a, size_t index) {
    VBox* list = card(*results_);
    list->parent()->name = "alliance_row_" + std::to_string(index);
    auto* row = list->add<HBox>(16);
    auto* emblem = static_cast<EmblemRect*>(
        row->add_child(EmblemRect::make(a.emblem, TEXT, ROW_EMBLEM, a.banner)));
    emblem->v_flag = SizeFlag::Center;
    auto* col = row->add<VBox>(4);
    col->h_expand = true;
    col->v_flag = SizeFlag::Center;
    // A tag of ABC and a name of Wolves give "[ABC] Wolves"; a title too wide for the column ends
    // in an ellipsis rather than pushing the join button aside.
    Label* title = label(*col, I18n::fmt("[%s] %s", a.tag, a.name));
    title->name = "alliance_title";
    title->set_overflow(Overflow::Ellipsis);
    Label* count =
        label(*col, I18n::fmt(tr("alliance.members_count"), a.members, AllianceLogic::MAX_MEMBERS),
              CAPTION_SIZE, TEXT_MUTE);
    count->name = "alliance_members";
    Button* join = button(*row, tr("alliance.join"));
    join->name = "join_" + std::to_string(index);
    join->v_flag = SizeFlag::Center;
    // The id is copied because a refers to the caller's vector, which need not exist any more when
    // the button is pressed.
    std::string id = a.id;
    join->pressed.connect(lifetime(), [this, id] { screen_.join(id); });
}

}  // namespace tw
