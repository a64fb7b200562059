#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/download_names.hpp"
#include "core/download_source.hpp"
#include "core/user_action_gate.hpp"
#include "core/utf8_text.hpp"

using namespace helmark;

namespace {

struct NameCase {
  const char* what;
  std::string suggested;
  std::string expected;
};

TEST(SafeDownloadName, HostileAndOrdinaryNames) {
  const std::vector<NameCase> cases = {
      {"plain", "report.txt", "report.txt"},
      {"Chinese", "客服报表 2026.xlsx", "客服报表 2026.xlsx"},
      {"traversal to a dot file", "../../.bashrc", "bashrc"},
      {"absolute path", "/etc/passwd", "passwd"},
      {"backslash path", "..\\..\\windows\\evil.bat", "evil.bat"},
      {"trailing separator", "folder/", kFallbackDownloadName},
      {"only dots", "..", kFallbackDownloadName},
      {"dots and spaces", " . .. ", kFallbackDownloadName},
      {"empty", "", kFallbackDownloadName},
      {"leading dots", "...hidden", "hidden"},
      {"surrounding spaces", "  report.txt \t", "report.txt"},
      {"newlines", "line1\nline2\r.txt", "line1_line2_.txt"},
      {"newline before a path part", "a\n/../b.txt", "b.txt"},
      {"other controls",
       std::string("a\x01\x1f\x7f"
                   "b.txt"),
       "a___b.txt"},
      {"C1 control",
       "a\xc2\x85"
       "b.txt",
       "a_b.txt"},
      {"bidi override hiding an extension", "invoice\u202Etxt.exe", "invoice_txt.exe"},
      {"zero-width characters dropped", "re\u200Bport\u200D\u2060\uFEFF.txt", "report.txt"},
      {"runs of spaces made one", "a   \u3000\u00A0 b .txt", "a b .txt"},
      {"spaces left at the edge by invisible ones", "\u200B  report.txt  \u200B", "report.txt"},
      {"NUL byte", std::string("safe.txt\0/etc/passwd", 20), "passwd"},
      {"invalid UTF-8", "r\xff\xfe.txt", "r\uFFFD\uFFFD.txt"},
      {"desktop entry stays a plain name", "run.desktop", "run.desktop"},
      {"shell script stays a plain name", "escape.sh", "escape.sh"},
      {"inner dots kept", "a..b.tar.gz", "a..b.tar.gz"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(safeDownloadName(c.suggested), c.expected) << c.what;
  }
}

TEST(SafeDownloadName, LongNamesAreCutInsideTheStemOnACharacterBoundary) {
  struct LongCase {
    const char* what;
    std::string suggested;
    std::string extension;
  };
  const std::vector<LongCase> cases = {
      {"10 000 ASCII characters", std::string(10000, 'a') + ".pdf", ".pdf"},
      {"no extension", std::string(10000, 'b'), ""},
      {"three-byte characters",
       [] {
         std::string s;
         for (int i = 0; i < 3000; ++i) s += "报";
         return s + ".xlsx";
       }(),
       ".xlsx"},
      {"an over-long extension is not kept apart", "name." + std::string(300, 'e'), ""},
  };
  for (const auto& c : cases) {
    const std::string name = safeDownloadName(c.suggested);
    EXPECT_LE(name.size(), kMaxDownloadNameBytes) << c.what;
    EXPECT_GT(name.size(), kMaxDownloadNameBytes - 4) << c.what;
    EXPECT_TRUE(isValidUtf8(name)) << c.what;
    EXPECT_TRUE(name.ends_with(c.extension)) << c.what;
    EXPECT_EQ(name.find('/'), std::string::npos) << c.what;
  }
}

TEST(NumberedDownloadName, NumberGoesBeforeTheExtension) {
  const std::vector<std::pair<std::pair<std::string, unsigned>, std::string>> cases = {
      {{"report.txt", 0}, "report.txt"},
      {{"report.txt", 1}, "report (1).txt"},
      {{"report.txt", 12}, "report (12).txt"},
      {{"README", 2}, "README (2)"},
      {{"archive.tar.gz", 1}, "archive.tar (1).gz"},
      {{"报表.xlsx", 3}, "报表 (3).xlsx"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(numberedDownloadName(input.first, input.second), expected) << input.first << " " << input.second;
  }
}

struct SourceCase {
  const char* address;
  bool trusted;
  const char* site;
};

TEST(DownloadSource, TrustedOriginsAndTheirBlobsOnly) {
  const std::vector<SourceCase> cases = {
      {"https://admin.helmark.test/report?id=1", true, "admin.helmark.test"},
      {"https://helmark.test/a.txt", true, "helmark.test"},
      {"https://a.b.helmark.test:8443/x", true, "a.b.helmark.test:8443"},
      {"HTTPS://ADMIN.HELMARK.TEST/x", true, "admin.helmark.test"},
      {"blob:https://admin.helmark.test/6f1c0b2e-1c1a-4c55-9d37-0d3c1bd1b6a1", true, "admin.helmark.test"},
      {"data:text/plain,hello", false, ""},
      {"http://admin.helmark.test/report", false, ""},
      {"https://evil.other.test/report", false, "evil.other.test"},
      {"https://helmark.test.other.test/x", false, "helmark.test.other.test"},
      {"https://evilhelmark.test/x", false, "evilhelmark.test"},
      {"https://admin.helmark.test./x", false, "admin.helmark.test."},
      {"blob:https://evil.other.test/uuid", false, "evil.other.test"},
      {"blob:null/uuid", false, ""},
      {"file:///etc/passwd", false, ""},
      {"ftp://admin.helmark.test/x", false, ""},
      {"not an address", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    const DownloadSource source = classifyDownloadSource(c.address, "helmark.test");
    EXPECT_EQ(source.trusted, c.trusted) << c.address;
    EXPECT_EQ(source.site, c.site) << c.address;
  }
}

using Clock = UserActionGate::Clock;
using Admission = UserActionGate::Admission;
constexpr auto kSecond = std::chrono::seconds(1);

TEST(UserActionGate, DownloadsWithinTheBudgetOfARecentAction) {
  const Clock::time_point t0{std::chrono::hours(1)};
  UserActionGate gate;
  gate.noteUserAction(t0);
  for (int i = 0; i < UserActionGate::kDownloadsPerAction; ++i) {
    EXPECT_EQ(gate.admitDownload(t0 + kSecond), Admission::allowed) << i;
  }
  EXPECT_EQ(gate.admitDownload(t0 + kSecond), Admission::ask);      // over budget
  EXPECT_EQ(gate.admitDownload(t0 + kSecond), Admission::refused);  // a prompt is open
  gate.promptAnswered(true);
  EXPECT_EQ(gate.admitDownload(t0 + 2 * kSecond), Admission::ask);  // confirmed ones do not refill it
  gate.promptAnswered(false);
  EXPECT_EQ(gate.admitDownload(t0 + 2 * kSecond), Admission::refused);  // declined: no more prompts
  gate.noteUserAction(t0 + 3 * kSecond);
  EXPECT_EQ(gate.admitDownload(t0 + 3 * kSecond), Admission::allowed);  // a new action starts over
}

TEST(UserActionGate, NoActionOrAStaleOneNeedsConfirmation) {
  struct GateCase {
    const char* what;
    bool acted;
    Clock::duration sinceAction;
    Admission expected;
  };
  const std::vector<GateCase> cases = {
      {"never acted", false, {}, Admission::ask},
      {"just now", true, Clock::duration::zero(), Admission::allowed},
      {"at the end of the window", true, UserActionGate::kActionWindow, Admission::allowed},
      {"just after the window", true, UserActionGate::kActionWindow + std::chrono::milliseconds(1), Admission::ask},
      {"an action stamped later than now", true, -kSecond, Admission::ask},
  };
  for (const auto& c : cases) {
    const Clock::time_point now{std::chrono::hours(1)};
    UserActionGate gate;
    if (c.acted) gate.noteUserAction(now - c.sinceAction);
    EXPECT_EQ(gate.admitDownload(now), c.expected) << c.what;
  }
}

TEST(UserActionGate, ADroppedPromptIsNoRefusal) {
  const Clock::time_point t0{std::chrono::hours(1)};
  UserActionGate gate;
  EXPECT_EQ(gate.admitDownload(t0), Admission::ask);
  gate.promptDropped();
  EXPECT_EQ(gate.admitDownload(t0), Admission::ask);
}

TEST(UserActionGate, NoticesOfTooLargeDownloadsAreBounded) {
  const Clock::time_point t0{std::chrono::hours(1)};
  UserActionGate gate;
  EXPECT_TRUE(gate.admitTooLargeNotice(t0));  // once without an action
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(gate.admitTooLargeNotice(t0 + i * kSecond)) << i;
  gate.noteUserAction(t0 + 10 * kSecond);
  for (int i = 0; i < UserActionGate::kDownloadsPerAction; ++i) {
    EXPECT_TRUE(gate.admitTooLargeNotice(t0 + 11 * kSecond)) << i;  // the action's budget
  }
  EXPECT_TRUE(gate.admitTooLargeNotice(t0 + 11 * kSecond));          // and once more past it
  EXPECT_FALSE(gate.admitTooLargeNotice(t0 + 11 * kSecond));         // then no more
  EXPECT_EQ(gate.admitDownload(t0 + 11 * kSecond), Admission::ask);  // the notices used the budget
  EXPECT_FALSE(gate.admitTooLargeNotice(t0 + 11 * kSecond));         // nor while a prompt is open
}

TEST(UserActionGate, OnePrintPerRecentAction) {
  const Clock::time_point t0{std::chrono::hours(1)};
  UserActionGate gate;
  EXPECT_FALSE(gate.admitPrint(t0));
  gate.noteUserAction(t0);
  EXPECT_FALSE(gate.admitPrint(t0 + UserActionGate::kActionWindow + kSecond));  // too late
  gate.noteUserAction(t0 + 20 * kSecond);
  EXPECT_TRUE(gate.admitPrint(t0 + 21 * kSecond));
  EXPECT_FALSE(gate.admitPrint(t0 + 21 * kSecond));  // used up
  // Downloads keep their own budget.
  EXPECT_EQ(gate.admitDownload(t0 + 21 * kSecond), Admission::allowed);
}

}  // namespace

namespace {

struct RunnableNameCase {
  const char* what;
  std::string suggested;
  bool runnable;
};

}  // namespace

TEST(RunnableDownloadName, ByTheRealLastExtensionInAnyCase) {
  const std::vector<RunnableNameCase> cases = {
      {"desktop entry", "helmark.desktop", true},
      {"shell script", "install.sh", true},
      {"Windows program", "setup.exe", true},
      {"batch file", "run.bat", true},
      {"command file", "run.cmd", true},
      {"installer", "setup.msi", true},
      {"Java archive", "tool.jar", true},
      {"AppImage in mixed case", "Tool.AppImage", true},
      {"Debian package", "tool_1.0_amd64.deb", true},
      {"RPM package", "tool-1.0.x86_64.rpm", true},
      {"upper case", "HELMARK.DESKTOP", true},
      {"behind another extension", "report.pdf.desktop", true},
      {"trailing dots and spaces", "run.sh. . ", true},
      {"in a path", "../../.local/share/applications/x.desktop", true},
      // Right-to-left override: shown as "invoicepdf.exe"-like text, saved as what it is.
      {"right-to-left override before a runnable end", "invoice\u202Efdp.desktop", true},
      {"right-to-left isolate", "photo\u2067gpj\u2069.exe", true},
      {"zero-width space inside the extension", "x.desk\u200Btop", true},
      {"override hiding a harmless end", "report\u202Eexe.txt", false},
      {"override after the extension", "x.desktop\u202E", false},
      {"plain document", "report.pdf", false},
      {"spreadsheet", "客服报表.xlsx", false},
      {"extension only in the stem", "desktop.txt", false},
      {"no extension", "sh", false},
      {"longer extension", "x.shx", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isRunnableDownloadName(c.suggested), c.runnable) << c.what;
}

TEST(UserActionGate, ARunnableFileAsksWhateverTheAction) {
  struct NamedGateCase {
    const char* what;
    bool acted;
    std::string name;
    Admission expected;
  };
  const std::vector<NamedGateCase> cases = {
      {"document after an action", true, "report.pdf", Admission::allowed},
      {"desktop entry after an action", true, "helmark.desktop", Admission::ask},
      {"program in capitals after an action", true, "SETUP.EXE", Admission::ask},
      {"document without an action", false, "report.pdf", Admission::ask},
      {"desktop entry without an action", false, "helmark.desktop", Admission::ask},
  };
  for (const auto& c : cases) {
    const Clock::time_point now{std::chrono::hours(1)};
    UserActionGate gate;
    if (c.acted) gate.noteUserAction(now);
    EXPECT_EQ(gate.admitNamedDownload(gate.admitDownload(now), c.name), c.expected) << c.what;
  }
  // One prompt at a time: a second runnable file while it is open is refused.
  const Clock::time_point t0{std::chrono::hours(1)};
  UserActionGate gate;
  gate.noteUserAction(t0);
  EXPECT_EQ(gate.admitNamedDownload(gate.admitDownload(t0), "a.sh"), Admission::ask);
  EXPECT_EQ(gate.admitNamedDownload(gate.admitDownload(t0), "b.sh"), Admission::refused);
  EXPECT_EQ(gate.admitNamedDownload(gate.admitDownload(t0), "c.txt"), Admission::allowed);
  gate.promptAnswered(true);
  EXPECT_EQ(gate.admitNamedDownload(gate.admitDownload(t0), "d.sh"), Admission::ask);
}
