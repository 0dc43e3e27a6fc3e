#pragma once
// ReportSummary: a battle report in plain words, over the map: the outcome,
// the kind of battle and its target, what each side brought and kept, the
// number of rounds and the loot. A veil covers the map while it is open; its
// close button and the back button remove it. The map screen opens it for a
// chosen report (in place of the animated replay).

#include <string>

#include "modules/map/map_documents.hpp"
#include "platform/control.hpp"

namespace tw {

class Label;
class PanelContainer;

class ReportSummary : public Control {
  public:
    static constexpr float MIN_WIDTH = 760;

    explicit ReportSummary(const BattleSummary& report);
    ~ReportSummary() override;

    // The summary's lines below its title.
    static std::string lines_for(const BattleSummary& report);
    static std::string title_for(const BattleSummary& report);

    // Unregisters from the back button and frees the summary.
    void close();

    Label& title() const { return *title_; }
    Label& lines() const { return *lines_; }

    void draw(Canvas& canvas) override;

  private:
    PanelContainer* panel_ = nullptr;
    Label* title_ = nullptr;
    Label* lines_ = nullptr;
};

}  // namespace tw
