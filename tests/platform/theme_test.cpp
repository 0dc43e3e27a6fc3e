// The theme: lookups with the control's own look over the theme over the plain
// look, the JSON form, the build tool (its output is the committed resource,
// a missing font is no failure, a failed save is), and the looks the
// application theme promises.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/app.hpp"
#include "platform/controls.hpp"
#include "platform/files.hpp"
#include "platform/loop.hpp"
#include "tests/support/headless_app.hpp"

namespace tw {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that files can be compared byte for byte. A file that cannot be opened gives
// an empty string, which is why callers check for that.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(Theme, JsonRoundTripKeepsEveryEntry) {
    // Starting from an empty theme means that what is read back can only come from the entries set
    // here.
    Theme t = Theme::empty();
    t.default_font = "ui/fonts/Quillon Future Narrow.ttf";
    t.default_font_size = 30;
    StyleBox b = StyleBox::flat(Color::hex("#d9a441"), 14, 3, Color::hex("#b07d2a")).margins(20, 12, 20, 12);
    b.shadow = Color::hex("#00000080");
    b.shadow_size = 10;
    b.shadow_offset = {0, 6};
    t.set_box("button", "normal", b);
    // A frame without a fill, with a half-transparent border and a fractional width, to catch a
    // writer that drops the flag, the alpha or the decimals.
    StyleBox frame;
    frame.draw_center = false;
    frame.border = Color::hex("#ffffff80");
    frame.border_width = 2.5f;
    t.set_box("button", "focus", frame);
    t.set_color("button", "text", Color::hex("#2b2113"));
    t.set_size("button", "font_size", 32);

    // Read back, every entry holds the values it was given (not merely the
    // same text: an entry the writer left out would be left out both times).
    const std::string text = t.to_text();
    auto back = Theme::from_text(text);
    ASSERT_TRUE(back.has_value());
    // Writing the theme that was read gives the same text again, so repeated saves do not change
    // the file.
    EXPECT_EQ(back->to_text(), text);
    EXPECT_EQ(back->default_font, "ui/fonts/Quillon Future Narrow.ttf");
    EXPECT_EQ(back->default_font_size, 30);
    EXPECT_EQ(back->font_size("button"), 32);
    EXPECT_EQ(back->font_size("label"), 30) << "kinds without their own size take the default";
    const StyleBox* nb = back->find_box("button", "normal");
    ASSERT_NE(nb, nullptr);
    EXPECT_EQ(nb->bg, Color::hex("#d9a441"));
    EXPECT_EQ(nb->border, Color::hex("#b07d2a"));
    EXPECT_EQ(nb->border_width, 3);
    EXPECT_EQ(nb->radius, 14);
    EXPECT_EQ(nb->margin_left, 20);
    EXPECT_EQ(nb->margin_top, 12);
    EXPECT_EQ(nb->margin_right, 20);
    EXPECT_EQ(nb->margin_bottom, 12);
    EXPECT_EQ(nb->shadow, Color::hex("#00000080"));
    EXPECT_EQ(nb->shadow_size, 10);
    EXPECT_EQ(nb->shadow_offset, (Vec2{0, 6}));
    EXPECT_TRUE(nb->draw_center);
    ASSERT_NE(back->find_box("button", "focus"), nullptr);
    EXPECT_FALSE(back->find_box("button", "focus")->draw_center);
    EXPECT_EQ(back->find_box("button", "focus")->border, Color::hex("#ffffff80"));
    EXPECT_EQ(back->find_box("button", "focus")->border_width, 2.5f);
    ASSERT_NE(back->find_color("button", "text"), nullptr);
    // The lookup returns a pointer that is null when there is no entry, so it is checked before it
    // is followed.
    EXPECT_EQ(*back->find_color("button", "text"), Color::hex("#2b2113"));
    EXPECT_EQ(back->find_box("label", "normal"), nullptr);
}

// Damage is handled at two levels. Text that is no theme document gives no theme at all, while a
// bad entry inside a valid one is passed over and the rest is kept.
TEST(Theme, UnreadableDocumentsAndEntries) {
    EXPECT_FALSE(Theme::from_text("").has_value());
    EXPECT_FALSE(Theme::from_text("[1,2]").has_value());
    EXPECT_FALSE(Theme::from_text("{\"boxes\":{}}").has_value()) << "not a theme document";
    // One document with many faults: in the same box a radius of the wrong kind falls back to 0
    // while the border width of 2 is kept, and "x/y" is a number, not an object, so it makes no
    // box.
    auto t = Theme::from_text(R"({"format":"tarnwick-theme","default_font_size":"big",
        "boxes":{"button/normal":{"bg":"#zzz","radius":"round","border_width":2},"x/y":7},
        "colors":{"label/text":"#112233","label/bad":5},"sizes":{"label/font_size":null}})");
    ASSERT_TRUE(t.has_value());
    // 28 is the size a theme has when the document gives none it can use.
    EXPECT_EQ(t->default_font_size, 28) << "a wrong kind counts as absent";
    ASSERT_NE(t->find_box("button", "normal"), nullptr);
    EXPECT_EQ(t->find_box("button", "normal")->radius, 0);
    EXPECT_EQ(t->find_box("button", "normal")->border_width, 2);
    EXPECT_EQ(t->find_box("x", "y"), nullptr);
    EXPECT_EQ(*t->find_color("label", "text"), Color::hex("#112233"));
    EXPECT_EQ(t->find_color("label", "bad"), nullptr);
    EXPECT_EQ(t->find_size("label", "font_size"), nullptr);
    EXPECT_FALSE(Theme::load("/nonexistent/theme").has_value());
}

TEST(Theme, SaveReportsTheErrorNumber) {
    Theme t = Theme::empty();
    t.default_font_size = 26;
    t.set_box("panel", "background",
              StyleBox::flat(Color::hex("#f6ecd4"), 18, 3, Color::hex("#a9834d")));
    t.set_color("label", "text", Color::hex("#6b4a2b"));
    // save returns 0 on success and otherwise the system's error number, so a caller can tell the
    // reason without a separate call.
    EXPECT_EQ(t.save("/nonexistent-dir/theme"), ENOENT);
    // The process id in the name keeps test runs going on at the same time from writing to one
    // file.
    fs::path p = fs::temp_directory_path() / ("tw_theme_" + std::to_string(::getpid()));
    EXPECT_EQ(t.save(p.string()), 0);
    auto back = Theme::load(p.string());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->default_font_size, 26);
    ASSERT_NE(back->find_box("panel", "background"), nullptr);
    EXPECT_EQ(back->find_box("panel", "background")->bg, Color::hex("#f6ecd4"));
    EXPECT_EQ(back->find_box("panel", "background")->border, Color::hex("#a9834d"));
    ASSERT_NE(back->find_color("label", "text"), nullptr);
    EXPECT_EQ(*back->find_color("label", "text"), Color::hex("#6b4a2b"));
    fs::remove(p);
}

// --- The build tool -------------------------------------------------------------

struct ToolRun {
    // Stays -1 when the tool could not be started or did not end by itself, so it cannot be
    // mistaken for a real exit status, which is 0 or more.
    int status = -1;
    std::string out;
};

// Looks in the folder of the running test program and then in up to three folders above it. An
// empty result means the tool was not found.
std::string tool_path() {
    // The tool is built beside the test programs' folder, at the top of the build tree.
    fs::path dir = fs::read_symlink("/proc/self/exe").parent_path();
    // The count is what ends the climb at the top of the file system, because the parent of the
    // root is the root itself and never becomes empty.
    for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path()) {
        if (fs::exists(dir / "build_theme")) return (dir / "build_theme").string();
    }
    return "";
}

// The arguments go to a shell as they are, so callers put their own quotes around paths. Error
// output is merged into normal output, which lets one string hold whatever the tool prints.
ToolRun run_tool(const std::string& args) {
    ToolRun r;
    std::string cmd = "'" + tool_path() + "' " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    // A line longer than the buffer arrives in several reads, and appending each one puts it
    // together again.
    std::array<char, 512> buf{};
    while (fgets(buf.data(), int(buf.size()), p)) r.out += buf.data();
    // pclose waits for the tool to end and returns a wait status, not the exit code. The code has
    // to be taken out of it, and only after a normal exit.
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

class BuildThemeTool : public ::testing::Test {
protected:
    void SetUp() override {
        // A tool that is not there fails the test instead of skipping it, so an incomplete build
        // is noticed. A fatal failure in SetUp also keeps the test body from running.
        if (tool_path().empty()) FAIL() << "build_theme is not built (build the whole tree)";
        dir = fs::temp_directory_path() / ("tw_build_theme_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(BuildThemeTool, WritesTheThemeResourceTheBuildShips) {
    fs::path out = dir / "tarnwick_theme";
    ToolRun r = run_tool("'" + out.string() + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "build_theme: wrote " + out.string() + "\n");
    const std::string shipped = slurp(fs::path(files::resource_path("ui/theme/tarnwick_theme")));
    // Without this check, two unreadable files would both come back empty and the comparison below
    // would pass.
    ASSERT_FALSE(shipped.empty());
    // Comparing inside EXPECT_TRUE keeps two whole documents out of the failure message. A change
    // to the tool's look needs the resource to be written again, or this fails.
    EXPECT_TRUE(slurp(out) == shipped) << "the build's theme resource is not the tool's output";
    auto t = Theme::from_text(shipped);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->default_font, "ui/fonts/Quillon Future Narrow.ttf");
    EXPECT_EQ(t->default_font_size, 30);
}

TEST_F(BuildThemeTool, WithoutTheFontStillWritesTheTheme) {
    fs::path out = dir / "theme";
    ToolRun r = run_tool("--font ui/fonts/not-there.ttf '" + out.string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    auto t = Theme::load(out.string());
    ASSERT_TRUE(t.has_value());
    // Only the font name is left empty. The size of 30 and the boxes are written as usual, so the
    // theme can still be used.
    EXPECT_EQ(t->default_font, "");
    EXPECT_EQ(t->default_font_size, 30);
    EXPECT_NE(t->find_box("button", "normal"), nullptr);
}

TEST_F(BuildThemeTool, ASaveThatFailsEndsWithStatusOne) {
    // The folders above the target do not exist and the tool does not create them, so saving ends
    // with ENOENT, the number it then prints.
    ToolRun r = run_tool("'" + (dir / "no" / "such" / "dir").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "build_theme: save failed " + std::to_string(ENOENT) + "\n");
    // Status 2 marks an argument the tool does not know, apart from the 1 of a failed save.
    EXPECT_EQ(run_tool("--bogus").status, 2);
}

// --- Looks of the application theme on controls ---------------------------------

class ThemedControls : public ::testing::Test {
protected:
    // The shipped theme is set on the app as a whole, so controls added under its root find it
    // without a theme of their own.
    void SetUp() override {
        ASSERT_TRUE(test::open_headless_app(app, 1080, 1920));
        auto t = Theme::load_resource("ui/theme/tarnwick_theme");
        ASSERT_TRUE(t.has_value());
        app.set_theme(std::make_shared<Theme>(*t));
    }
    void TearDown() override { Loop::get().reset(); }
    App app;
};

// Compares field by field, so a field added to StyleBox counts here only once it is listed.
bool same_box(const StyleBox& a, const StyleBox& b) {
    return a.bg == b.bg && a.border == b.border && a.border_width == b.border_width && a.radius == b.radius &&
           a.margin_left == b.margin_left && a.margin_top == b.margin_top && a.margin_right == b.margin_right &&
           a.margin_bottom == b.margin_bottom && a.shadow == b.shadow && a.draw_center == b.draw_center;
}

TEST_F(ThemedControls, DisabledButtonIsGreyBeigeWhateverItsNormalColours) {
    auto* b = app.root().add<Button>("Upgrade");
    // The overrides are for the enabled look alone. While the button is disabled, the theme's
    // disabled box and text colour win over them, and they return when it is enabled again.
    b->set_box_override("normal", StyleBox::flat(Color::hex("#ff0000"), 4));
    b->set_color_override("text", Color::hex("#00ff00"));
    b->set_disabled(true);
    StyleBox box = b->current_box();
    EXPECT_EQ(box.bg, Color::hex("#cbbfa6"));
    EXPECT_EQ(box.border, Color::hex("#a79a80"));
    EXPECT_EQ(box.border_width, 3);
    EXPECT_EQ(box.radius, 14);
    EXPECT_EQ(b->current_text_color(), Color::hex("#8a8168"));
    b->set_disabled(false);
    EXPECT_EQ(b->current_box().bg, Color::hex("#ff0000")) << "its own look while enabled";
    EXPECT_EQ(b->current_text_color(), Color::hex("#00ff00"));
}

TEST_F(ThemedControls, ButtonStatesFollowTheTable) {
    auto* b = app.root().add<Button>("Build");
    b->set_rect({100, 100, 400, 100});
    app.frame();
    EXPECT_EQ(b->current_box().bg, Color::hex("#d9a441"));
    EXPECT_EQ(b->current_text_color(), Color::hex("#2b2113"));
    EXPECT_EQ(b->get_font_size(), 32);
    InputEvent e;
    e.type = InputType::TouchDown;
    // The point lies inside the button, which covers 100 to 500 across and 100 to 200 down. No
    // release follows, so the button is still held down during the checks below.
    e.pos = {200, 150};
    app.inject(e);
    EXPECT_EQ(b->current_box().bg, Color::hex("#b07d2a"));
    EXPECT_EQ(b->current_box().border, Color::hex("#4a3119"));
    EXPECT_EQ(b->current_text_color(), Color::hex("#f3e4c3"));
    EXPECT_TRUE(b->get_box("focus").empty()) << "no focus frame";
    // The hover box is looked up by name, because no pointer is over the button to bring that
    // state about.
    EXPECT_EQ(b->get_box("hover").bg, Color::hex("#dcab50"));
}

TEST_F(ThemedControls, FocusedFieldDiffersOnlyByItsGoldBorder) {
    auto* f = app.root().add<TextField>("Mira");
    f->set_rect({100, 100, 600, 90});
    app.frame();
    // The boxes the field draws in each state.
    const StyleBox normal = f->get_box("normal");
    f->grab_focus();
    ASSERT_TRUE(f->has_focus());
    const StyleBox focused = f->get_box("focused");
    EXPECT_EQ(normal.border_width, 2);
    EXPECT_EQ(focused.border_width, 3);
    EXPECT_EQ(normal.border, Color::hex("#a9834d"));
    EXPECT_EQ(focused.border, Color::hex("#d9a441"));
    // A copy of the focused box gets the normal border colour and width back. If it then equals
    // the normal box, those two were the only differences among the fields compared.
    StyleBox aligned = focused;
    aligned.border = normal.border;
    aligned.border_width = normal.border_width;
    EXPECT_TRUE(same_box(aligned, normal)) << "fill, radius and margins are the same";
    EXPECT_EQ(f->get_color("text"), Color::hex("#2b2113"));
    EXPECT_EQ(f->get_color("caret"), Color::hex("#2b2113"));
}

TEST_F(ThemedControls, LabelsPanelsAndBarsTakeTheTheme) {
    auto* l = app.root().add<Label>("x");
    EXPECT_EQ(l->color(), Color::hex("#2b2113"));
    EXPECT_EQ(l->get_font_size(), 30);
    EXPECT_EQ(l->get_font(), "ui/fonts/Quillon Future Narrow.ttf");
    auto* p = app.root().add<PanelContainer>();
    EXPECT_EQ(p->style().bg, Color::hex("#f6ecd4"));
    EXPECT_EQ(p->style().radius, 18);
    auto* bar = app.root().add<ProgressBar>(0.5);
    EXPECT_EQ(bar->get_box("track").margin_left, 0);
    EXPECT_EQ(bar->get_box("fill").bg, Color::hex("#d9a441"));
    EXPECT_EQ(bar->get_font_size(), 24);
    // A theme set on a subtree wins over the window's, for that subtree only.
    auto own = std::make_shared<Theme>(Theme::empty());
    // The subtree theme sets this one colour and nothing else, so any other lookup inside the
    // panel has to go on to the window's theme and then to the plain look.
    own->set_color("label", "text", Color::hex("#123456"));
    p->set_theme(own);
    auto* inside = p->add<Label>("y");
    EXPECT_EQ(inside->color(), Color::hex("#123456"));
    // The first label is beside the panel, not inside it, so it keeps the window's colour.
    EXPECT_EQ(l->color(), Color::hex("#2b2113"));
    EXPECT_EQ(inside->get_box("normal").bg, Theme::plain().box("label", "normal").bg)
        << "what neither theme sets comes from the plain look";
}

}  // namespace
}  // namespace tw
