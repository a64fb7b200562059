/*
 * Follows a page's command from the access tables to the handler that runs it. The first tests ask
 * the tables directly: which commands are granted, to which window and content, and which
 * addresses may be opened. The router tests then send whole JSON messages through a CommandRouter
 * with the window and opener groups, where a recording window and a list of launched addresses
 * show what got through. A refused message must leave no trace in either.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/command_check.hpp"
#include "core/command_router.hpp"
#include "core/shell_capability.hpp"

using namespace helmark;

namespace {

// The one origin the tables grant anything to: the window labelled "main" showing local content.
// Either part alone is not enough, as the refusals for "other" and for remote content show.
const CommandOrigin kShell{"main", true};

// The counts are pinned so that a command cannot be granted or dropped unnoticed. Whoever changes
// the tables has to change the group's number here and the total, which is the sum of the eleven
// groups.
TEST(ShellCapability, GrantsTheExactCommandCountsPerGroup) {
  const std::map<std::string, std::size_t> expected = {
      {"window", 35},   {"webview", 4}, {"event", 4}, {"app", 8},           {"path", 8},  {"image", 5},
      {"resources", 1}, {"menu", 22},   {"tray", 12}, {"notification", 16}, {"opener", 2}};
  std::map<std::string, std::size_t> actual;
  std::size_t total = 0;
  for (const auto& group : shellCapability().groups) {
    // A name listed twice shrinks the set, so its size then differs from the list's.
    std::set<std::string_view> unique(group.commands.begin(), group.commands.end());
    EXPECT_EQ(unique.size(), group.commands.size()) << "duplicate command in " << group.group;
    actual[std::string(group.group)] = group.commands.size();
    total += group.commands.size();
  }
  EXPECT_EQ(actual, expected);
  // Also catches a group that is listed twice, which the map above would fold into one entry while
  // the total counts both.
  EXPECT_EQ(total, 117u);
  EXPECT_EQ(shellCapability().windowPattern, "main");
  EXPECT_TRUE(shellCapability().localContentOnly);
}

// A refusal of nullopt means that access is granted.
struct AccessCase {
  const char* name;
  CommandOrigin origin;
  std::optional<std::string> refusal;
};

// Two texts are told apart. A name with a group before the "|" is refused by the ACL, even if the
// group is unknown or the command part is empty. A name with no "|", or with nothing before it, is
// "not found" whatever the origin. Both parts are compared with case, so neither "Window" nor
// "MinimizeWindow" is granted.
TEST(CheckCommandAccess, RefusesWithTheExactTexts) {
  const AccessCase cases[] = {
      {"window|minimizeWindow", kShell, std::nullopt},
      {"window|dragRegionToggleMaximized", kShell, std::nullopt},
      {"notification|listen_notification_actions", kShell, std::nullopt},
      {"notification|listChannels", kShell, std::nullopt},
      {"opener|openExternalUrl", kShell, std::nullopt},
      // granted for the shell only: another window or remote content gets nothing
      {"window|minimizeWindow", {"other", true}, "Command window|minimizeWindow not allowed by ACL"},
      {"window|minimizeWindow", {"main", false}, "Command window|minimizeWindow not allowed by ACL"},
      {"opener|openExternalUrl", {"main", false}, "Command opener|openExternalUrl not allowed by ACL"},
      // never granted
      {"notification|listenNotificationActions", kShell,
       "Command notification|listenNotificationActions not allowed by ACL"},
      {"notification|removeNotificationListener", kShell,
       "Command notification|removeNotificationListener not allowed by ACL"},
      {"opener|openPath", kShell, "Command opener|openPath not allowed by ACL"},
      {"window|setTitle", kShell, "Command window|setTitle not allowed by ACL"},
      {"window|MinimizeWindow", kShell, "Command window|MinimizeWindow not allowed by ACL"},
      {"Window|minimizeWindow", kShell, "Command Window|minimizeWindow not allowed by ACL"},
      {"nothing|minimizeWindow", kShell, "Command nothing|minimizeWindow not allowed by ACL"},
      {"window|", kShell, "Command window| not allowed by ACL"},
      {"|minimizeWindow", kShell, "Command |minimizeWindow not found"},
      // no group: an application command, of which the host has none
      {"minimizeWindow", kShell, "Command minimizeWindow not found"},
      {"minimizeWindow", {"main", false}, "Command minimizeWindow not found"},
  };
  for (const auto& c : cases) {
    const Result<void> access = checkCommandAccess(shellCapability(), c.origin, c.name);
    // Turns the outcome into an optional text, so that one comparison covers both grant and
    // refusal and prints the case's name.
    EXPECT_EQ(access ? std::nullopt : std::optional<std::string>(access.error()), c.refusal) << c.name;
  }
}

TEST(UrlOpenerScope, AllowsOnlyMailTelephoneAndWebAddresses) {
  const std::pair<const char*, bool> cases[] = {
      {"https://www.helmark.com/", true},
      {"http://admin.helmark.com/tickets?id=1", true},
      {"mailto:agent@helmark.com", true},
      {"tel:+86-10-1234", true},
      {"https://", true},
      {"https://a/*b c", true},  // "*" and spaces in the address are matched like any character
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://files.helmark.com/", false},
      {"HTTPS://WWW.HELMARK.COM/", false},  // patterns match literally, case included
      {"http:www.helmark.com", false},
      {"https:/one-slash", false},
      {" https://leading-space/", false},
      {"", false},
      {"mailto", false},
      {"data:text/html,<b>x</b>", false},
  };
  for (const auto& [address, allowed] : cases) {
    const Result<void> scope = checkUrlOpenerScope(shellCapability(), address);
    EXPECT_EQ(scope.has_value(), allowed) << address;
    if (!scope) {
      // The refused address is repeated unchanged at the end of the text.
      EXPECT_EQ(scope.error(), std::string("Not allowed to open url ") + address);
    }
  }
}

// A star may match nothing, as in "a**" against "a", and the pattern has to cover the whole text,
// so "abc" does not match "abcd". In the first line the stars take "/x/" and "//".
TEST(UrlPattern, StarMatchesAnyRunIncludingSlashes) {
  EXPECT_TRUE(matchesUrlPattern("a*b*c", "a/x/b//c"));
  EXPECT_TRUE(matchesUrlPattern("*", ""));
  EXPECT_FALSE(matchesUrlPattern("a*b", "a/x/c"));
  EXPECT_TRUE(matchesUrlPattern("a**", "a"));
  EXPECT_FALSE(matchesUrlPattern("abc", "abcd"));
}

// Records what reached the window controls.
class RecordingWindow : public WindowControls {
 public:
  std::vector<std::string> calls;
  // Tests switch this off to see which maximize command asks for it.
  bool resizable = true;
  // Notes the call and answers success with a null value, so the order of calls can be compared
  // afterwards.
  CommandResult record(const char* name) {
    calls.push_back(name);
    return CommandResult(nullptr);
  }
  CommandResult minimize() override { return record("minimize"); }
  CommandResult toggleMaximize() override { return record("toggleMaximize"); }
  CommandResult close() override { return record("close"); }
  CommandResult startDrag() override { return record("startDrag"); }
  CommandResult show() override { return record("show"); }
  CommandResult unminimize() override { return record("unminimize"); }
  // Fails without being recorded, to show that a control's own error text reaches the page
  // unchanged.
  CommandResult focus() override { return Failure("focus refused"); }
  bool isResizable() const override { return resizable; }
};

// A router with the real access tables but without a real window or browser. Only two groups are
// registered, so granted commands of the other groups have no handler here.
struct RouterFixture : ::testing::Test {
  RouterFixture() : router(shellCapability()) {
    router.addGroup("window", windowCommandHandler(window));
    router.addGroup("opener",
                    urlOpenerCommandHandler(shellCapability(), [this](const std::string& url, CommandReply reply) {
                      // Stands in for the system's default handler: the address is noted and
                      // success is answered at once.
                      launched.push_back(url);
                      reply(CommandResult(nullptr));
                    }));
  }
  // Sends one message as the given origin and returns its answer. The reply must come before
  // dispatch returns, because the callback writes to this function's local variables.
  CommandResult send(const std::string& text, CommandOrigin origin = kShell) {
    // Stays in place if the router never replies, so a lost answer reads as a failure and not as a
    // success.
    CommandResult result = Failure("no answer");
    int answers = 0;
    router.dispatch(origin, text, [&](CommandResult r) {
      result = std::move(r);
      ++answers;
    });
    // A page's promise settles once, so a message that gets no answer or two is an error even if
    // the result looks right.
    EXPECT_EQ(answers, 1) << text;
    return result;
  }
  // The handlers in the router refer to this window and to the list below. Both are declared
  // before the router, so they are destroyed after it.
  RecordingWindow window;
  std::vector<std::string> launched;
  CommandRouter router;
};

// The text that settles the page's promise, byte for byte: the bridge client
// reads these fields, and text that is not UTF-8 is replaced, not refused.
TEST(BridgeAnswerText, IsTheWireFormOfEachAnswer) {
  const struct {
    CommandResult result;
    std::string text;
  } cases[] = {
      {CommandResult(nullptr), R"({"ok":true,"value":null})"},
      {CommandResult(true), R"({"ok":true,"value":true})"},
      {CommandResult("granted"), R"({"ok":true,"value":"granted"})"},
      {CommandResult(nlohmann::json{{"b", 1}, {"a", "\xe9\x94\xae"}}),
       "{\"ok\":true,\"value\":{\"a\":\"\xe9\x94\xae\",\"b\":1}}"},
      {Failure("Command menu|new not found"), R"({"error":"Command menu|new not found","ok":false})"},
      {Failure("window not found: \xffx"), "{\"error\":\"window not found: \xef\xbf\xbdx\",\"ok\":false}"},
  };
  // The texts are compared byte for byte, so key order matters: the JSON library sorts an object's
  // keys, which puts "a" before "b" and "error" before "ok". The stray byte FF comes out as EF BF
  // BD, the UTF-8 form of U+FFFD.
  for (const auto& c : cases) EXPECT_EQ(bridgeAnswerText(c.result), c.text);
}

// Covers text that is not JSON, JSON that is not a record, a command that is missing, empty or not
// a text, and arguments that are not a record. The last message is not valid UTF-8.
TEST_F(RouterFixture, AnswersMalformedMessagesWithAnError) {
  const char* messages[] = {
      "",
      "not json",
      "[]",
      "42",
      "\"text\"",
      "null",
      "{}",
      R"({"command":""})",
      R"({"command":5})",
      R"({"command":"window|minimizeWindow","args":[]})",
      R"({"command":"window|minimizeWindow","args":"x"})",
      R"({"command":"window|minimizeWindow")",
      "{\"command\":\"\xff\xfe\"}",
  };
  for (const char* message : messages) {
    auto result = send(message);
    EXPECT_FALSE(result.has_value()) << message;
    EXPECT_FALSE(result.error().empty()) << message;
  }
  // Some of the messages name a granted command and are wrong in their arguments alone, so this
  // shows that they are refused before the handler runs.
  EXPECT_TRUE(window.calls.empty());
  // About two million spaces: long, but without any JSON value.
  EXPECT_FALSE(send(std::string(2 << 20, ' ')).has_value());
}

// Nesting of records and lists, counted from the message itself (1).
std::string nestedArgs(int depth, const std::string& inner = "") {
  // The message is level 1 and args is level 2, so the loops open and close depth - 2 lists. A
  // depth of 64 gives 62 lists, and whatever inner nests comes on top of that.
  std::string text = R"({"command":"window|minimizeWindow","args":{"label":"main","x":)";
  for (int i = 2; i < depth; ++i) text += '[';
  text += inner;
  for (int i = 2; i < depth; ++i) text += ']';
  return text + "}}";
}

TEST_F(RouterFixture, BoundsTheNestingOfMessages) {
  // 64 levels are taken; one more is malformed, however deep it goes.
  EXPECT_TRUE(send(nestedArgs(64)).has_value());
  // 63 levels and the record inside make 64, so records count the same as lists.
  EXPECT_TRUE(send(nestedArgs(63, R"({"a":1})")).has_value());
  // Brackets inside texts are not nesting.
  EXPECT_TRUE(send(nestedArgs(64, "\"[[[[{{{{\\\"[[[\"")).has_value());
  // The deepest message shows that the depth is bounded without the call stack running out.
  for (int depth : {65, 66, 1000, 400'000}) {
    SCOPED_TRACE(depth);
    EXPECT_EQ(send(nestedArgs(depth)).error(), "malformed message");
  }
  // One level more than the accepted case above: 64 and the inner record make 65.
  EXPECT_EQ(send(nestedArgs(64, R"({"a":1})")).error(), "malformed message");
  // A text that ends in an escaped backslash ends there: what follows nests.
  EXPECT_EQ(send(nestedArgs(63, R"(["a\\",[1]])")).error(), "malformed message");
  // Unbalanced: far too deep and never closed.
  EXPECT_EQ(send(R"({"command":"window|minimizeWindow","args":)" + std::string(500'000, '[')).error(),
            "malformed message");
  // One entry for each of the three accepted messages; the malformed ones never reached the
  // window.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"minimize", "minimize", "minimize"}));
}

// Several checks stand between a message and the window: the access tables, the label, and whether
// a handler knows the command. A label has to be a text naming the sender's own window, and it may
// be left out.
TEST_F(RouterFixture, RunsGrantedWindowCommandsOnly) {
  EXPECT_TRUE(send(R"({"command":"window|minimizeWindow","args":{"label":"main"}})").has_value());
  EXPECT_TRUE(send(R"({"command":"window|startWindowDrag"})").has_value());  // no label: the sender's window
  EXPECT_EQ(send(R"({"command":"window|focusWindow","args":{"label":"main"}})").error(), "focus refused");
  EXPECT_FALSE(send(R"({"command":"window|minimizeWindow","args":{"label":"other"}})").has_value());
  EXPECT_FALSE(send(R"({"command":"window|minimizeWindow","args":{"label":7}})").has_value());
  EXPECT_EQ(send(R"({"command":"window|closeWindow"})", {"main", false}).error(),
            "Command window|closeWindow not allowed by ACL");
  // "not found" instead of the ACL text means that the tables grant the command but nothing here
  // carries it out. For isMaximized the window group has no such command, and for menu|new the
  // whole group is not registered.
  EXPECT_EQ(send(R"({"command":"window|isMaximized"})").error(), "Command window|isMaximized not found");
  EXPECT_EQ(send(R"({"command":"menu|new"})").error(), "Command menu|new not found");
  // Two successful commands, two entries. The focus command did reach the window, but its control
  // fails without recording.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"minimize", "startDrag"}));
}

// On a window that cannot be resized, the drag region's toggle still answers success but does
// nothing, while the plain toggle works regardless. Of the three commands sent, the first and the
// third are therefore recorded.
TEST_F(RouterFixture, DragRegionToggleNeedsAResizableWindow) {
  EXPECT_TRUE(send(R"({"command":"window|dragRegionToggleMaximized"})").has_value());
  window.resizable = false;
  EXPECT_TRUE(send(R"({"command":"window|dragRegionToggleMaximized"})").has_value());
  EXPECT_TRUE(send(R"({"command":"window|toggleWindowMaximized"})").has_value());
  EXPECT_EQ(window.calls, (std::vector<std::string>{"toggleMaximize", "toggleMaximize"}));
}

// The scope is checked before anything is launched. An extra "with" argument is refused although
// its address would be in scope, so a page cannot pick the program that opens it. A missing url is
// refused as well.
TEST_F(RouterFixture, OpensOnlyAddressesInScopeWithTheDefaultHandler) {
  EXPECT_TRUE(send(R"({"command":"opener|openExternalUrl","args":{"url":"https://www.helmark.com/"}})").has_value());
  EXPECT_EQ(send(R"({"command":"opener|openExternalUrl","args":{"url":"file:///etc/passwd"}})").error(),
            "Not allowed to open url file:///etc/passwd");
  EXPECT_FALSE(
      send(R"({"command":"opener|openExternalUrl","args":{"url":"https://x/","with":"/bin/sh"}})").has_value());
  EXPECT_FALSE(send(R"({"command":"opener|openExternalUrl","args":{}})").has_value());
  EXPECT_EQ(send(R"({"command":"opener|revealItemInDir","args":{"path":"/"}})").error(),
            "Command opener|revealItemInDir not found");
  // Of all the messages above, just the first may have launched something.
  EXPECT_EQ(launched, (std::vector<std::string>{"https://www.helmark.com/"}));
}

}  // namespace
