#pragma once
// The alliance screen's view for a player without an alliance: a short
// introduction, the search row, the form that founds an alliance (name, tag,
// banner colour and emblem with a live preview) and the list of alliances
// found, each with its join button. It shows and forwards; the screen sends
// the requests and holds the picks, so a rebuilt form starts from the last
// pick with empty fields.

#include <vector>

#include "modules/alliance/alliance_logic.hpp"
#include "platform/containers.hpp"

namespace tw {

class AllianceScreen;
class Button;
class EmblemRect;
class TextField;

class AllianceBrowser : public VBox {
  public:
    static constexpr float SWATCH = 56;
    static constexpr float SWATCH_RADIUS = 10;
    static constexpr float SWATCH_BORDER = 3;
    static constexpr float CHOICE_EMBLEM = 40;
    static constexpr float PREVIEW_EMBLEM = 72;
    static constexpr float ROW_EMBLEM = 56;
    static constexpr float SEARCHING_HEIGHT = 72;

    explicit AllianceBrowser(AllianceScreen& screen);

    TextField& search_field() const { return *search_; }
    TextField& name_field() const { return *name_; }
    TextField& tag_field() const { return *tag_; }
    EmblemRect& preview() const { return *preview_; }
    Button& create_button() const { return *create_; }
    VBox& results() const { return *results_; }

    // One loading placeholder in place of the results.
    void show_searching();
    // A row per alliance, in the server's order; the empty state for none.
    void show_results(const std::vector<AllianceSummary>& alliances);
    // The search could not be answered: said so, with the reason, rather than
    // an empty list that would look real.
    void show_failure(const std::string& reason);

  private:
    void build_search_row();
    void build_create_form();
    void add_row(const AllianceSummary& a, size_t index);
    void clear_results();

    AllianceScreen& screen_;
    TextField* search_ = nullptr;
    TextField* name_ = nullptr;
    TextField* tag_ = nullptr;
    EmblemRect* preview_ = nullptr;
    Button* create_ = nullptr;
    VBox* results_ = nullptr;
};

}  // namespace tw
