// The calculators are used and tested without a window: their sources must not
// pull in widget or GUI headers, and the core must not depend on Qt at all.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kApp = fs::path(TV_SOURCE_DIR) / "app";

std::vector<fs::path> engineSources() {
    std::vector<fs::path> files;
    for (const auto &e : fs::directory_iterator(kApp / "core"))
        files.push_back(e.path());
    for (const char *f : {"frames/dailyfine/DateTimeRanges.h", "frames/dailyfine/DateTimeRanges.cpp",
                          "frames/dailyfine/DailyFineCalc.h", "frames/dailyfine/DailyFineCalc.cpp",
                          "frames/gsp/GspCalc.h", "frames/gsp/GspCalc.cpp",
                          "frames/raschod/RaschodCalculator.h", "frames/raschod/RaschodCalculator.cpp"})
        files.push_back(kApp / f);
    return files;
}

std::string read(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST(EngineSources, NoWidgetOrGuiIncludes) {
    const std::regex gui(R"(#\s*include\s*[<"](Qt(Widgets|Gui|PrintSupport)/|Q(Widget|Application|GuiApplication|MessageBox|Dialog|Painter|Font|Color|Pixmap|Image|Icon|Clipboard|TextDocument)\b))");
    const std::regex anyQt(R"(#\s*include\s*[<"]Q)");
    // the patterns do recognise what they must keep out
    ASSERT_TRUE(std::regex_search(std::string("#include <QWidget>\n"), gui));
    ASSERT_TRUE(std::regex_search(std::string("# include <QtWidgets/QLineEdit>"), gui));
    ASSERT_FALSE(std::regex_search(std::string("#include <QDate>"), gui));
    for (const fs::path &p : engineSources()) {
        ASSERT_TRUE(fs::exists(p)) << p;
        const std::string text = read(p);
        EXPECT_FALSE(std::regex_search(text, gui)) << p;
        if (p.parent_path().filename() == "core") {
            EXPECT_FALSE(std::regex_search(text, anyQt)) << p;
        }
    }
}
