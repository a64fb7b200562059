/*
 * Follows a notification from the page's JSON record to the values of the Notify call, and on to
 * the mark on the window. readNotificationRequest turns the record into a request or refuses it,
 * and notifyContentFor joins that request with the server's capabilities, which decide on escaping
 * and on the click action. The category decides on sound and attention, so a message behaves
 * differently from a download. NotificationAttention then tracks whether an unfocused window is
 * marked. Everything is checked on plain values in tables, without a notification server or a
 * window.
 */
#include "core/notification_request.hpp"
#include "core/notification_attention.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace helmark;
using nlohmann::json;

namespace {

// Holds all five characters that get escaped: both angle brackets, the ampersand, and the double
// and single quotes.
const std::string kHostile = R"(<a href="file:///etc/passwd">x</a> & <img src='y'> <b>)";
const std::string kEscaped =
    "&lt;a href=&quot;file:///etc/passwd&quot;&gt;x&lt;/a&gt; &amp; &lt;img src=&apos;y&apos;&gt; &lt;b&gt;";

// The expected text equals the body when the server shows plain text, where entities would appear
// to the user as they are written.
struct BodyCase {
  const char* name;
  std::vector<std::string> capabilities;
  std::string body;
  std::string expected;
};

TEST(NotificationBodyText, EscapesMarkupForServersThatRenderIt) {
  // Any one of body-markup, body-hyperlinks and body-images is enough to turn escaping on; "body"
  // and "actions" are not. An entity already in the text is escaped once more, "&amp;" to
  // "&amp;amp;", so that the user reads exactly what the page sent.
  const BodyCase cases[] = {
      {"plain-text server", {"body", "actions"}, kHostile, kHostile},
      {"no capabilities at all", {}, kHostile, kHostile},
      {"body markup", {"body", "body-markup"}, kHostile, kEscaped},
      {"links without body markup", {"body", "body-hyperlinks"}, kHostile, kEscaped},
      {"images without body markup", {"body-images"}, kHostile, kEscaped},
      {"Chinese text and entities stay readable", {"body-markup"}, "客户：你好 &amp;", "客户：你好 &amp;amp;"},
      {"nothing to escape", {"body-markup"}, "你好", "你好"},
  };
  for (const auto& c : cases) EXPECT_EQ(notificationBodyText(c.body, c.capabilities), c.expected) << c.name;
}

struct RequestCase {
  const char* name;
  json options;
  // Empty when the record must be refused.
  std::optional<NotificationRequest> expected;
};

TEST(ReadNotificationRequest, TakesTheRecordOrRefusesIt) {
  // Builds the expected request. The category is not among its parameters; the loop below checks
  // it against one fixed value instead.
  const auto request = [](std::string title, std::string body, bool silent, bool resident, json id, json extra) {
    return std::optional<NotificationRequest>(
        NotificationRequest{std::move(title), std::move(body), silent, resident, std::move(id), std::move(extra)});
  };
  // Only the title is required, and it must be text. Optional fields of the wrong type fall back
  // to their defaults, but a body that is text and not valid UTF-8 refuses the whole record:
  // "a\xc3" ends in the middle of a character. autoCancel is turned round into resident, and only
  // a real false sets it; a missing field or the text "no" leaves it false.
  const RequestCase cases[] = {
      {"full record",
       {{"id", 7},
        {"title", "新消息"},
        {"body", "你好"},
        {"autoCancel", true},
        {"silent", true},
        {"extra", {{"url", "/t"}}}},
       request("新消息", "你好", true, false, 7, {{"url", "/t"}})},
      {"a title alone: no body, null id, empty extra",
       {{"title", "t"}},
       request("t", "", false, false, nullptr, json::object())},
      {"autoCancel false keeps it up",
       {{"title", "t"}, {"autoCancel", false}},
       request("t", "", false, true, nullptr, json::object())},
      {"flags that are not booleans are ignored",
       {{"title", "t"}, {"autoCancel", "no"}, {"silent", 1}},
       request("t", "", false, false, nullptr, json::object())},
      {"a body that is not text is ignored",
       {{"title", "t"}, {"body", 5}},
       request("t", "", false, false, nullptr, json::object())},
      {"unknown fields are ignored",
       {{"title", "t"}, {"tag", "x"}, {"icon", "i"}},
       request("t", "", false, false, nullptr, json::object())},
      {"id and extra of any kind are carried",
       {{"title", "t"}, {"id", "abc"}, {"extra", json::array({1})}},
       request("t", "", false, false, "abc", json::array({1}))},
      {"null", json(), std::nullopt},
      {"array", json::array({"title"}), std::nullopt},
      {"text", json("title"), std::nullopt},
      {"empty record", json::object(), std::nullopt},
      {"numeric title", {{"title", 5}}, std::nullopt},
      {"null title", {{"title", nullptr}}, std::nullopt},
      {"title not UTF-8", {{"title", std::string("\xff\xfe")}}, std::nullopt},
      {"body not UTF-8", {{"title", "t"}, {"body", std::string("a\xc3")}}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto read = readNotificationRequest(c.options);
    // Compared before anything is read from either side. A mismatch ends the test, so the rows
    // after it are not run.
    ASSERT_EQ(read.has_value(), c.expected.has_value()) << c.name;
    // Both sides are empty here, so a refused record has no fields to compare.
    if (!read) continue;
    EXPECT_EQ(read->title, c.expected->title) << c.name;
    EXPECT_EQ(read->body, c.expected->body) << c.name;
    EXPECT_EQ(read->silent, c.expected->silent) << c.name;
    EXPECT_EQ(read->resident, c.expected->resident) << c.name;
    EXPECT_EQ(read->id, c.expected->id) << c.name;
    EXPECT_EQ(read->extra, c.expected->extra) << c.name;
    EXPECT_EQ(read->category, "im.received") << c.name;  // the page's notifications are messages
  }
}

struct ListenCase {
  const char* name;
  json args;
  // The channel number, or empty when the arguments do not name one. Zero is a valid channel, so
  // it cannot stand for "none".
  std::optional<long long> expected;
};

TEST(ReadListenHandler, TakesTheChannelOfTheActionEventOnly) {
  // The event name must match to the letter, and a number in its place is refused like any other
  // name. The handler must be a whole number from 0 to 9223372036854775807, the largest long long.
  // One more, 1 shifted left by 63, still fits the unsigned type in the record but not the result,
  // so it is refused instead of turning negative.
  const ListenCase cases[] = {
      {"a channel", {{"event", "actionPerformed"}, {"handler", 4}}, 4},
      {"channel zero", {{"event", "actionPerformed"}, {"handler", 0}}, 0},
      {"the largest channel",
       {{"event", "actionPerformed"}, {"handler", std::uint64_t{9223372036854775807ULL}}},
       9223372036854775807LL},
      {"null", json(), std::nullopt},
      {"empty record", json::object(), std::nullopt},
      {"no handler", {{"event", "actionPerformed"}}, std::nullopt},
      {"other event", {{"event", "actionperformed"}, {"handler", 1}}, std::nullopt},
      {"numeric event", {{"event", 5}, {"handler", 1}}, std::nullopt},
      {"negative handler", {{"event", "actionPerformed"}, {"handler", -1}}, std::nullopt},
      {"fractional handler", {{"event", "actionPerformed"}, {"handler", 1.5}}, std::nullopt},
      {"text handler", {{"event", "actionPerformed"}, {"handler", "1"}}, std::nullopt},
      {"handler too large", {{"event", "actionPerformed"}, {"handler", std::uint64_t{1} << 63}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(readListenHandler(c.args), c.expected) << c.name;
}

struct ContentCase {
  const char* name;
  // Written in the order title, body, silent, resident, id, extra, category. Rows that leave out
  // the category get the default one, that of a message.
  NotificationRequest request;
  std::vector<std::string> capabilities;
  // A flat list of pairs, the key first and its label after it. The "default" key is the one a
  // server reports when the notification itself is clicked.
  std::vector<std::string> actions;
  std::string body;
  bool suppressSound;
  bool resident;
};

TEST(NotifyContentFor, PutsTheRecordIntoTheCall) {
  // The click action depends only on the server having "actions", and escaping only on its markup
  // capabilities. The last two rows send the same request to a markup server and to a plain one,
  // so the difference in the body comes from the capabilities alone.
  const ContentCase cases[] = {
      {"a click where the server has actions",
       {"新消息", "你好", false, false, 7, {}},
       {"body", "actions"},
       {"default", "打开"},
       "你好",
       false,
       false},
      {"no click without actions",
       {"新消息", "你好", false, false, 7, {}},
       {"body", "body-markup"},
       {},
       "你好",
       false,
       false},
      {"silent and resident", {"A", "", true, true, nullptr, {}}, {"actions"}, {"default", "打开"}, "", true, true},
      {"a host notification's own category",
       {"下载失败", "a.txt", false, false, nullptr, {}, kTransferErrorCategory},
       {"body"},
       {},
       "a.txt",
       false,
       false},
      {"the body escaped for a markup server",
       {"<b>A</b>", "<i>x</i> & y", false, false, nullptr, {}},
       {"body-markup"},
       {},
       "&lt;i&gt;x&lt;/i&gt; &amp; y",
       false,
       false},
      {"the body as it is for a plain server",
       {"<b>A</b>", "<i>x</i> & y", false, false, nullptr, {}},
       {"body"},
       {},
       "<i>x</i> & y",
       false,
       false},
  };
  for (const auto& c : cases) {
    const NotifyContent content = notifyContentFor(c.request, c.capabilities);
    EXPECT_EQ(content.title, c.request.title) << c.name;  // plain text on every server
    EXPECT_EQ(content.body, c.body) << c.name;
    EXPECT_EQ(content.actions, c.actions) << c.name;
    // The same for every row: neither the category, nor silence, nor a failed download changes the
    // urgency.
    EXPECT_EQ(content.urgency, 1) << c.name;
    EXPECT_EQ(content.suppressSound, c.suppressSound) << c.name;
    EXPECT_EQ(content.resident, c.resident) << c.name;
    EXPECT_EQ(content.desktopEntry, "com.veltrix.helmark.desktop") << c.name;
    EXPECT_EQ(content.category, c.request.category) << c.name;
  }
}

struct PresentationCase {
  const char* name;
  std::string category;
  // Empty when the category asks for no sound.
  std::string_view soundName;
  bool asksAttention;
};

TEST(PresentationOf, AMessageAsksForItsSoundAndForAttention) {
  // Only the message category gets a sound and asks for attention. An unknown or empty category is
  // treated like a download: the notification stays quiet and leaves the window alone.
  const PresentationCase cases[] = {
      {"a message to the agent", kMessageCategory, "message-new-instant", true},
      {"a download that ended", kTransferCompleteCategory, "", false},
      {"a download that failed", kTransferErrorCategory, "", false},
      {"a category of no one's", "device.added", "", false},
      {"no category", "", "", false},
  };
  for (const auto& c : cases) {
    const NotificationPresentation presentation = presentationOf(c.category);
    EXPECT_EQ(presentation.soundName, c.soundName) << c.name;
    EXPECT_EQ(presentation.asksAttention, c.asksAttention) << c.name;
  }
}

struct SoundCase {
  const char* name;
  NotificationRequest request;
  std::vector<std::string> capabilities;
  std::string soundName;
  // Differs from an empty sound name: an empty name only asks for no particular sound, while this
  // tells the server to play none at all.
  bool suppressSound;
};

// The sound hint is the same whatever the server says it can do: "sound"
// promises sound files and suppression, and a server that plays none ignores it.
TEST(NotifyContentFor, NamesTheSoundOfANewMessageUnlessSilent) {
  // The first three rows vary the capabilities and expect the same sound. The silent message and
  // the download both end without a name, but only the silent one sets suppressSound, so a server
  // may still play its own sound for a download.
  const SoundCase cases[] = {
      {"a message", {"新消息", "你好", false, false, 7, {}}, {"body", "actions"}, "message-new-instant", false},
      {"a message, the server plays sounds",
       {"新消息", "你好", false, false, 7, {}},
       {"body", "actions", "sound"},
       "message-new-instant",
       false},
      {"a message, the server says nothing", {"新消息", "", false, false, 7, {}}, {}, "message-new-instant", false},
      {"a silent message: no sound at all", {"新消息", "", true, false, 7, {}}, {"sound"}, "", true},
      {"a download: no sound of its own",
       {"下载完成", "a.txt", false, false, nullptr, {}, kTransferCompleteCategory},
       {"sound"},
       "",
       false},
  };
  for (const auto& c : cases) {
    const NotifyContent content = notifyContentFor(c.request, c.capabilities);
    EXPECT_EQ(content.soundName, c.soundName) << c.name;
    EXPECT_EQ(content.suppressSound, c.suppressSound) << c.name;
  }
}

// One step of the window's day: a notification shown (asking or not) with
// the window focused or not, or the window's focus changing.
struct AttentionStep {
  enum Kind { shown, focus } kind;
  bool asksAttention;  // for `shown`
  bool focused;
  // What the window has to do now, as opposed to the state it is in; none when the step leaves the
  // mark as it was.
  NotificationAttention::Change expected;
  // Checked next to the change, because "none" alone would not tell a window that stays marked
  // from one that was never marked.
  bool markedAfter;
};

struct AttentionCase {
  const char* name;
  std::vector<AttentionStep> steps;
};

TEST(NotificationAttention, MarksAnUnfocusedWindowUntilItGetsTheFocus) {
  using Change = NotificationAttention::Change;
  using Step = AttentionStep;
  // A mark is set only when a message arrives, the window lacks the focus and no mark is up yet,
  // so a second message reports none. Only gaining the focus clears it; losing it changes nothing.
  // After a clear the cycle starts over, and the next message marks the window again.
  const AttentionCase cases[] = {
      {"a message while the agent is elsewhere, then the window focused",
       {{Step::shown, true, false, Change::mark, true}, {Step::focus, false, true, Change::clear, false}}},
      {"a message while the window has the focus: no mark", {{Step::shown, true, true, Change::none, false}}},
      {"a download's notice: no mark", {{Step::shown, false, false, Change::none, false}}},
      {"a second message while marked: marked once",
       {{Step::shown, true, false, Change::mark, true}, {Step::shown, true, false, Change::none, true}}},
      {"losing the focus keeps the mark; the next focus clears it",
       {{Step::shown, true, false, Change::mark, true},
        {Step::focus, false, false, Change::none, true},
        {Step::focus, false, true, Change::clear, false}}},
      {"the focus without a mark changes nothing", {{Step::focus, false, true, Change::none, false}}},
      {"cleared, the window marks itself again for the next message",
       {{Step::shown, true, false, Change::mark, true},
        {Step::focus, false, true, Change::clear, false},
        {Step::focus, false, false, Change::none, false},
        {Step::shown, true, false, Change::mark, true}}},
  };
  for (const auto& c : cases) {
    // New for each case, so each one starts with an unmarked window.
    NotificationAttention attention;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const AttentionStep& step = c.steps[i];
      // A focus step passes on only the focus, so the asksAttention value in those rows has no
      // effect.
      const Change change = step.kind == Step::shown ? attention.shown(step.asksAttention, step.focused)
                                                     : attention.focusChanged(step.focused);
      EXPECT_EQ(change, step.expected) << c.name << ", step " << i;
      EXPECT_EQ(attention.marked(), step.markedAfter) << c.name << ", step " << i;
    }
  }
}

TEST(WindowManagerAnnouncesAttention, GnomeShellAndTheMutterFamilyDo) {
  // The spelling "gnome shell" counts as well, so case does not matter there. A name that begins
  // with Mutter may carry a suffix, with or without a space before it. An empty name, as when no
  // window manager is known, counts as one that does not announce.
  const std::pair<const char*, bool> cases[] = {
      {"GNOME Shell", true}, {"Mutter", true},   {"Mutter (Muffin)", true}, {"Mutter(Budgie)", true},
      {"gnome shell", true}, {"Openbox", false}, {"xfwm4", false},          {"KWin", false},
      {"i3", false},         {"", false},
  };
  for (const auto& [name, announces] : cases) EXPECT_EQ(windowManagerAnnouncesAttention(name), announces) << name;
}

}  // namespace
