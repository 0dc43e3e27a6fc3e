#pragma once
// ReportsPanel: the list of the player's battle reports over the map, newest
// first as the server sends them. Each row tells whether the report is
// unread, the outcome, the kind of battle, the target (or both sides), and
// the loot; pressing a row asks the map screen to open that report. While no
// list has come (it is on its way, or could not be had) the panel says so
// instead of showing an empty list.

#include <string>
#include <vector>

#include "modules/map/map_documents.hpp"
#include "platform/control.hpp"
#include "platform/signal.hpp"

namespace tw {

class Button;
class Label;
class MotionSlot;
class PanelContainer;
class ScrollView;
class VBox;

class ReportsPanel : public Control {
  public:
    static constexpr float SIDE = 24;
    static constexpr float TOP = 120;
    static constexpr float BOTTOM = 120;
    static constexpr float ROW_HEIGHT = 92;
    static constexpr float SLIDE = 60;
    static constexpr const char* UNREAD_MARK = "● ";

    ReportsPanel();

    // Replaces the rows with one per report; an empty list shows `map.noReports`.
    void populate(const std::vector<ReportRow>& reports);
    // No rows, only `text` (the list is on its way, or could not be had).
    void show_message(const std::string& text);
    // Shows the panel with its entrance motion.
    void slide_in();

    Signal<const std::string&> report_selected;
    Signal<> closed;

    // The two lines of a row.
    static std::string row_text(const ReportRow& row);

    size_t row_count() const { return rows_.size(); }
    Button& row(size_t i) const { return *rows_[i]; }
    Label& empty_label() const { return *empty_; }
    Button& close_button() const { return *close_; }
    PanelContainer& panel() const { return *panel_; }

    void layout_children() override;

  private:
    void clear_rows();

    MotionSlot* slot_ = nullptr;
    PanelContainer* panel_ = nullptr;
    ScrollView* scroll_ = nullptr;
    VBox* list_ = nullptr;
    Label* empty_ = nullptr;
    Button* close_ = nullptr;
    std::vector<Button*> rows_;
};

}  // namespace tw
