/*
 * Tests a registry store that keeps its keys and values in a .reg text file: how each value type
 * is written and read back, case-blind names that keep their first spelling, leaf-first deletion,
 * files that are broken or written by hand, concurrent writers, and batches that write only once
 * at their end. Each test builds a RegistryStore on a file in a TempDir and changes it. It then
 * checks the raw text, or opens a second RegistryStore on the same path to see what reached the
 * disk. Cases that need other processes run them through failingChildren or fork.
 */
#include "platform/Registry.h"
#include "support/core/Processes.h"
#include "support/core/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using std::string;
namespace fs = std::filesystem;

namespace {

// Every file the store writes starts with this header and a blank line, with CRLF line ends; a
// store whose keys are all gone writes nothing more.
const string Header = "Windows Registry Editor Version 5.00\r\n\r\n";

// The terminating NUL is part of the stored data, so round trips compare with it: sz("hi") is the
// three bytes h, i, NUL.
RegValue sz(const string& text) { return {regtype::Sz, text + '\0'}; }

// Used to count the ".broken-" copies set aside; it returns full paths, in no set order.
std::vector<string> filesStartingWith(const string& folder, const string& prefix) {
    std::vector<string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with(prefix)) names.push_back(e.path().string());
    return names;
}

}  // namespace

TEST(RegistryStore, EveryTypeRoundTripsThroughTheFile) {
    struct Case {
        string name;
        RegValue value;
        // The exact text that must stand between two CRLFs in the written file.
        string line;  // as the file must show it
    } cases[] = {
        {"", sz("default"), "@=\"default\""},
        {"Sz", sz("hello"), "\"Sz\"=\"hello\""},
        {"EmptySz", sz(""), "\"EmptySz\"=\"\""},
        {"Escapes", sz("C:\\Games \"x\""), "\"Escapes\"=\"C:\\\\Games \\\"x\\\"\""},
        {"Na\"me\\x", sz("v"), "\"Na\\\"me\\\\x\"=\"v\""},
        {"SzNoNul", {regtype::Sz, "hi"}, "\"SzNoNul\"=hex(1):68,69"},
        {"SzInnerNul", {regtype::Sz, string("a\0b\0", 4)}, "\"SzInnerNul\"=hex(1):61,00,62,00"},
        {"SzBreak", {regtype::Sz, string("a\r\n\0", 4)}, "\"SzBreak\"=hex(1):61,0d,0a,00"},
        {"Expand", {regtype::ExpandSz, string("%P%\0", 4)}, "\"Expand\"=hex(2):25,50,25,00"},
        {"Bin", {regtype::Binary, "\x01\x02\xff"}, "\"Bin\"=hex:01,02,ff"},
        {"BinEmpty", {regtype::Binary, ""}, "\"BinEmpty\"=hex:"},
        {"Dword", {regtype::Dword, "\x78\x56\x34\x12"}, "\"Dword\"=dword:12345678"},
        {"DwordShort", {regtype::Dword, "\x01\x02\x03"}, "\"DwordShort\"=hex(4):01,02,03"},
        {"Multi", {regtype::MultiSz, string("a\0b\0\0", 5)}, "\"Multi\"=hex(7):61,00,62,00,00"},
        {"Type20", {0x20, "\xab"}, "\"Type20\"=hex(20):ab"},
        {"None", {regtype::None, ""}, "\"None\"=hex(0):"},
    };
    // In the cases above, a Sz is written quoted when its data ends in a single NUL with no other
    // NUL or line break, and as hex(1) otherwise. A Dword is written as dword only with exactly
    // four bytes, read little-endian: 78 56 34 12 gives dword:12345678. Type 0x20 has no name and
    // is written as hex(20).
    TempDir dir;
    const string file = dir.file("registry.reg");
    RegistryStore writer(file);
    // Every value goes under one key; the ASSERT stops at the first failed write and names that
    // value.
    for (const auto& c : cases) ASSERT_TRUE(writer.setValue(RegRoot::ClassesRoot, "Corvane.Map", c.name, c.value)) << c.name;

    const string text = dir.read("registry.reg");
    EXPECT_TRUE(text.starts_with(Header + "[HKEY_CLASSES_ROOT\\Corvane.Map]\r\n")) << text;
    RegistryStore reader(file);
    for (const auto& c : cases) {
        // The CRLFs on both sides make the line match whole, not as the tail of a longer line.
        EXPECT_NE(text.find("\r\n" + c.line + "\r\n"), string::npos) << c.line << "\n" << text;
        // The key is asked for in lower case, so the lookup also checks matching without case.
        EXPECT_EQ(reader.queryValue(RegRoot::ClassesRoot, "corvane.map", c.name), c.value) << c.name;
    }
}

TEST(RegistryStore, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
    TempDir dir;
    RegistryStore store(dir.file("r.reg"));
    ASSERT_TRUE(store.setValue(RegRoot::CurrentUser, "Software\\Keldwyn\\Corvane", "Path", sz("one")));
    // Leading, trailing and doubled backslashes and a different case still name the first key, so
    // "two" overwrites "one" under the spellings written first.
    ASSERT_TRUE(store.setValue(RegRoot::CurrentUser, "\\SOFTWARE\\\\keldwyn\\CORVANE\\", "PATH", sz("two")));
    ASSERT_TRUE(store.createKey(RegRoot::CurrentUser, "software\\KELDWYN\\Extra"));

    EXPECT_EQ(RegistryStore(dir.file("r.reg")).queryValue(RegRoot::CurrentUser, "software\\keldwyn\\corvane", "path"), sz("two"));
    // Each ancestor gets a section of its own, and every section ends with a blank line. Sections
    // stand in the order their keys were made, and "Extra" goes under the "Keldwyn" spelling
    // already in the file.
    EXPECT_EQ(dir.read("r.reg"), Header +
                                     "[HKEY_CURRENT_USER\\Software]\r\n\r\n"
                                     "[HKEY_CURRENT_USER\\Software\\Keldwyn]\r\n\r\n"
                                     "[HKEY_CURRENT_USER\\Software\\Keldwyn\\Corvane]\r\n\"Path\"=\"two\"\r\n\r\n"
                                     "[HKEY_CURRENT_USER\\Software\\Keldwyn\\Extra]\r\n\r\n");
    struct Case {
        RegRoot root;
        string key;
        bool exists;
    } cases[] = {
        {RegRoot::CurrentUser, "SOFTWARE\\KELDWYN\\", true}, {RegRoot::CurrentUser, "software\\keldwyn\\extra", true},
        {RegRoot::CurrentUser, "Software\\Keld", false},     {RegRoot::LocalMachine, "Software", false},
        {RegRoot::CurrentUser, "Software\\Keldwyn\\Corvane\\Path", false},
    };
    // A prefix of a key's name ("Keld") is no key, a value's name ("Path") is no key, and another
    // root shares nothing.
    for (const auto& c : cases) EXPECT_EQ(store.keyExists(c.root, c.key), c.exists) << c.key;
}

TEST(RegistryStore, DeleteKeyGoesLeavesFirst) {
    TempDir dir;
    RegistryStore store(dir.file("r.reg"));
    ASSERT_TRUE(store.setValue(RegRoot::ClassesRoot, "A\\B\\C", "v", sz("x")));
    struct Step {
        string key;
        bool result;
    } steps[] = {{"A", false}, {"A\\B", false}, {"a\\b\\c\\", true}, {"A\\B\\C", false},
                 {"A\\B", true}, {"A", true},   {"", false},        {"A", false}};
    // A key that still has subkeys cannot be deleted. A trailing backslash and another case still
    // name the key, deleting a key a second time fails, and the empty path is refused.
    for (const auto& s : steps) EXPECT_EQ(store.deleteKey(RegRoot::ClassesRoot, s.key), s.result) << s.key;
    EXPECT_EQ(dir.read("r.reg"), Header);
    ASSERT_TRUE(store.createKey(RegRoot::ClassesRoot, "A\\B\\C"));
    // A key made again starts with no values.
    EXPECT_EQ(store.queryValue(RegRoot::ClassesRoot, "A\\B\\C", "v"), std::nullopt);  // values went with the key
}

TEST(RegistryStore, ReadsCreateNothing) {
    TempDir dir;
    RegistryStore store(dir.file("config/corvane/registry.reg"));
    EXPECT_FALSE(store.keyExists(RegRoot::CurrentUser, "Software"));
    EXPECT_EQ(store.queryValue(RegRoot::CurrentUser, "Software", "x"), std::nullopt);
    EXPECT_FALSE(store.deleteKey(RegRoot::CurrentUser, "Software"));
    // Neither the missing file nor its lock file may appear after only reads and a failed delete.
    EXPECT_FALSE(dir.exists("config/corvane/registry.reg"));
    EXPECT_FALSE(dir.exists("config/corvane/registry.reg.lock"));

    dir.write("blocked", "a file where a folder should be");
    // A file standing where a folder is needed makes the write fail rather than end the run.
    EXPECT_FALSE(RegistryStore(dir.file("blocked/registry.reg")).createKey(RegRoot::CurrentUser, "X"));
}

TEST(RegistryStore, BrokenFilesAreReadAsEmptyAndMovedAsideBeforeAWrite) {
    // Broken inputs: no header, an unknown root, a value before any key, an unclosed string, a bad
    // dword, an odd number of hex digits, and UTF-16 text with a stray byte after it.
    const string broken[] = {
        "garbage\r\n",
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_NOWHERE\\X]\r\n",
        "Windows Registry Editor Version 5.00\r\n\r\n\"v\"=\"before any key\"\r\n",
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS\\X]\r\n\"v\"=\"open\r\n",
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS\\X]\r\n\"v\"=dword:xyz\r\n",
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS\\X]\r\n\"v\"=hex:123\r\n",
        utf16File(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS\\X]\r\n") + "\n",
        // A lone surrogate has no bytes: a rewrite would change it.
        utf16File(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS\\X]\r\n\"v\"=\"\xD800\"\r\n"),
    };
    TempDir dir;
    const string file = dir.file("registry.reg");
    RegistryStore store(file);
    for (std::size_t i = 0; i < std::size(broken); ++i) {
        writeFile(file, broken[i]);
        // A broken file reads as empty: no key, and no delete.
        EXPECT_FALSE(store.keyExists(RegRoot::Users, "X")) << i;
        EXPECT_FALSE(store.deleteKey(RegRoot::Users, "X")) << i;
        EXPECT_EQ(readFile(file), broken[i]) << "a failed update must leave the file alone";

        // A write on a broken file succeeds; it starts from an empty store and sets the old bytes
        // aside first.
        ASSERT_TRUE(store.setValue(RegRoot::Users, "Y", "n", sz(std::to_string(i))));
        EXPECT_EQ(RegistryStore(file).queryValue(RegRoot::Users, "Y", "n"), sz(std::to_string(i)));
        const auto aside = filesStartingWith(dir.path(), "registry.reg.broken-");
        // Each round adds exactly one ".broken-" file, so round i leaves i + 1 of them.
        ASSERT_EQ(aside.size(), i + 1) << "no older copy may be overwritten";
        bool kept = false;
        for (const auto& p : aside) kept = kept || readFile(p) == broken[i];
        EXPECT_TRUE(kept) << i;
    }
}

TEST(RegistryStore, ReadsHandWrittenFiles) {
    TempDir dir;
    // The text has a byte-order mark, LF line ends, note lines, a lower-case root, hex continued
    // with a trailing backslash over LF and over CRLF, spaces around "=", and escapes in a name.
    // The indented note ends in a backslash, yet the key after it still reads.
    dir.write("r.reg",
              "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"
              "\n"
              "; written by hand\n"
              "[hkey_local_machine\\Software\\Hand]\n"
              "@=\"default\"\n"
              "\"Path\"=\"C:\\\\Games\\\\\"\n"
              "\"Bin\"=hex:01,02,\\\n"
              "  03,04\n"
              "\"Multi\"=hex(7):61,00,\\\r\n"
              "    00,00\r\n"
              "\"Num\" = dword:0000002A\n"
              "\"Esc\\\"aped\\\\\"=\"v\"\n"
              "\n"
              "  ; an indented note that ends in C:\\\n"
              "[HKEY_CURRENT_USER\\Other]\n");
    struct Case {
        RegRoot root;
        string key, name;
        RegValue value;
    } cases[] = {
        {RegRoot::LocalMachine, "Software\\Hand", "", sz("default")},
        {RegRoot::LocalMachine, "Software\\Hand", "Path", sz("C:\\Games\\")},
        {RegRoot::LocalMachine, "Software\\Hand", "Bin", {regtype::Binary, "\x01\x02\x03\x04"}},
        {RegRoot::LocalMachine, "Software\\Hand", "Multi", {regtype::MultiSz, string("a\0\0\0", 4)}},
        {RegRoot::LocalMachine, "Software\\Hand", "Num", {regtype::Dword, string("\x2a\0\0\0", 4)}},
        {RegRoot::LocalMachine, "Software\\Hand", "esc\"APED\\", sz("v")},
    };
    RegistryStore store(dir.file("r.reg"));
    // After one rewrite by the store everything must still read the same.
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass reads the file as the store rewrote it at the first pass's createKey.
        for (const auto& c : cases) EXPECT_EQ(store.queryValue(c.root, c.key, c.name), c.value) << pass << " " << c.name;
        EXPECT_TRUE(store.keyExists(RegRoot::CurrentUser, "Other"));
        EXPECT_TRUE(store.keyExists(RegRoot::LocalMachine, "Software"));
        // The second pass creates the same key again and must still report success.
        ASSERT_TRUE(store.createKey(RegRoot::Users, "New"));
    }
    // A hand-written file counts as valid, so nothing is set aside.
    EXPECT_TRUE(filesStartingWith(dir.path(), "r.reg.broken-").empty());
}

TEST(RegistryStore, ConcurrentWritersLoseNothing) {
    TempDir dir;
    const string file = dir.file("registry.reg");
    constexpr int Writers = 2, Values = 50;
    // Two processes write 50 values each under one key; all 100 must be in the file afterwards. A
    // write built on a copy read before the other's write would drop that writer's values.
    EXPECT_EQ(failingChildren(Writers, [&](int w) {
                  RegistryStore store(file);
                  for (int i = 0; i < Values; ++i)
                      if (!store.setValue(RegRoot::CurrentUser, "Software\\Race", "w" + std::to_string(w) + "_" + std::to_string(i), sz("x")))
                          return false;
                  return true;
              }),
              0);
    RegistryStore store(file);
    for (int w = 0; w < Writers; ++w)
        for (int i = 0; i < Values; ++i)
            EXPECT_EQ(store.queryValue(RegRoot::CurrentUser, "Software\\Race", "w" + std::to_string(w) + "_" + std::to_string(i)), sz("x"));
}

TEST(RegistryStore, DefaultPathFollowsTheConfigFolder) {
    struct Case {
        const char* xdg;  // nullptr: unset
        string expected;
    } cases[] = {
        {"/cfg", "/cfg/corvane/registry.reg"},
        {"", "/home/tester/.config/corvane/registry.reg"},
        {nullptr, "/home/tester/.config/corvane/registry.reg"},
    };
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copies are taken because setenv may invalidate the pointers that getenv returned.
    const string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    setenv("HOME", "/home/tester", 1);
    for (const auto& c : cases) {
        if (c.xdg) setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else unsetenv("XDG_CONFIG_HOME");
        // An XDG_CONFIG_HOME that is set and not empty is used as the folder; when it is empty or
        // unset, $HOME/.config is used.
        EXPECT_EQ(RegistryStore::defaultPath(), c.expected);
    }
    if (oldXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

TEST(RegistryStore, BatchWritesOnceAtItsEndAndHoldsOffOtherWriters) {
    TempDir dir;
    const string file = dir.file("registry.reg");
    RegistryStore store(file);
    ASSERT_TRUE(store.setValue(RegRoot::CurrentUser, "Software\\Before", "v", sz("old")));
    pid_t child = -1;
    {
        // Until this batch ends, changes stay in the store's memory and the file is written once,
        // at its end.
        RegistryStore::Batch batch(store);
        ASSERT_TRUE(store.setValue(RegRoot::ClassesRoot, ".w3m", "", sz("type")));
        ASSERT_TRUE(store.deleteKey(RegRoot::CurrentUser, "Software\\Before"));
        // Reads see the batch; the file does not yet.
        EXPECT_EQ(store.queryValue(RegRoot::ClassesRoot, ".w3m", ""), sz("type"));
        EXPECT_FALSE(store.keyExists(RegRoot::CurrentUser, "Software\\Before"));
        // A second store on the same file still sees the old contents.
        EXPECT_TRUE(RegistryStore(file).keyExists(RegRoot::CurrentUser, "Software\\Before"));

        // Another run writing now must wait for the batch, and its write must survive it.
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A separate run shares no descriptor with us: the lock would otherwise be inherited.
            for (int fd = 3; fd < 1024; ++fd) close(fd);
            RegistryStore other(file);
            _exit(other.setValue(RegRoot::CurrentUser, "Software\\Other", "v", sz("theirs")) ? 0 : 1);
        }
        // The child gets 200 ms to try its write; while the batch holds off other writers, its
        // value must not be on disk yet.
        usleep(200 * 1000);
        EXPECT_FALSE(RegistryStore(file).keyExists(RegRoot::CurrentUser, "Software\\Other"));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Once the batch ends, the child's write goes through and exits 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    RegistryStore reread(file);
    EXPECT_EQ(reread.queryValue(RegRoot::ClassesRoot, ".w3m", ""), sz("type"));
    EXPECT_FALSE(reread.keyExists(RegRoot::CurrentUser, "Software\\Before"));
    // The child's value sits beside the batch's changes, so its write did not replace them.
    EXPECT_EQ(reread.queryValue(RegRoot::CurrentUser, "Software\\Other", "v"), sz("theirs"));
}

// Keys are found through an index: it must follow every deletion and re-creation exactly as the
// file does, within a batch and across re-reads.
TEST(RegistryStore, LookupsFollowDeletionsAndRecreations) {
    struct Step {
        const char* op;  // "create", "delete"
        string key;
        bool result;
    } steps[] = {
        {"create", "A\\B\\C", true}, {"create", "A\\D", true},    {"delete", "A\\B", false}, {"delete", "a\\b\\c", true},
        {"delete", "A", false},      {"delete", "a\\B", true},    {"create", "a\\b\\E", true}, {"delete", "A\\D", true},
        {"delete", "A", false},      {"delete", "A\\B\\E", true}, {"delete", "A\\B", true},  {"create", "A\\B", true},
    };
    const string expected = Header +
                            "[HKEY_USERS\\A]\r\n\r\n"
                            "[HKEY_USERS\\A\\B]\r\n\r\n";
    // Writing once per call and writing once at the batch's end must give the same file.
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "in one batch" : "one write each");
        TempDir dir;
        RegistryStore store(dir.file("r.reg"));
        {
            std::optional<RegistryStore::Batch> batch;
            if (batched) batch.emplace(store);
            for (const Step& s : steps) {
                bool done = string(s.op) == "create" ? store.createKey(RegRoot::Users, s.key) : store.deleteKey(RegRoot::Users, s.key);
                EXPECT_EQ(done, s.result) << s.op << " " << s.key;
            }
            // None of the deleted keys may be found through stale index entries, even inside the
            // batch.
            for (const char* gone : {"A\\B\\C", "A\\D", "A\\B\\E"}) EXPECT_FALSE(store.keyExists(RegRoot::Users, gone)) << gone;
        }
        EXPECT_EQ(dir.read("r.reg"), expected);
        // A fresh reader finds the key under another case.
        EXPECT_TRUE(RegistryStore(dir.file("r.reg")).keyExists(RegRoot::Users, "a\\b"));
    }
}

TEST(RegistryStore, ANestedBatchLeavesTheWriteToTheOuterOne) {
    TempDir dir;
    const string file = dir.file("r.reg");
    RegistryStore store(file);
    {
        RegistryStore::Batch outer(store);
        { RegistryStore::Batch inner(store); ASSERT_TRUE(store.createKey(RegRoot::Users, "Inner")); }
        // The inner batch's end writes nothing: the file does not exist yet.
        EXPECT_FALSE(dir.exists("r.reg"));
        ASSERT_TRUE(store.createKey(RegRoot::Users, "Outer"));
        EXPECT_FALSE(dir.exists("r.reg"));
    }
    // Only the outer batch's end writes, with both keys in the order they were made.
    EXPECT_EQ(readFile(file), Header + "[HKEY_USERS\\Inner]\r\n\r\n[HKEY_USERS\\Outer]\r\n\r\n");
}

// Parents that a file only implies by a key's path are no keys of their own in it: a key 16,000
// levels deep reads, and is written back, as the one key it is, at a cost in proportion to it.
TEST(RegistryStore, ImpliedParentsStayImpliedUntilTheirLastSubkeyGoes) {
    // Builds one section: the key's line, its value lines, and the blank line that closes it.
    auto key = [](const string& path, const string& values = "") {
        return "[HKEY_CLASSES_ROOT\\" + path + "]\r\n" + values + "\r\n";
    };
    string deep = "a";
    // 16,000 levels of "a" joined by backslashes: 31,999 characters.
    for (int level = 1; level < 16000; ++level) deep += "\\a";
    string many;
    for (int n = 0; n < 200000; ++n) many += "\"v" + std::to_string(n) + "\"=\"x\"\r\n";
    struct Case {
        string file;
        std::function<bool(RegistryStore&)> change;
        string written;
    } cases[] = {
        {Header + key(deep, "\"v\"=\"x\"\r\n"),
         [&](RegistryStore& s) {
             // deep.size() / 2 is 15,999 characters. That length ends on an "a", so the prefix
             // names an implied parent 8,000 levels down.
             return s.keyExists(RegRoot::ClassesRoot, deep.substr(0, deep.size() / 2)) &&
                    s.queryValue(RegRoot::ClassesRoot, "A" + deep.substr(1), "V") == sz("x") &&
                    s.setValue(RegRoot::ClassesRoot, "N", "", sz("1"));
         },
         Header + key(deep, "\"v\"=\"x\"\r\n") + key("N", "@=\"1\"\r\n")},
        // So does a key of 200,000 values.
        {Header + key("V", many), [](RegistryStore& s) { return s.queryValue(RegRoot::ClassesRoot, "v", "V199999") == sz("x"); },
         Header + key("V", many)},
        // A parent named later keeps its place in the file, and the spelling first written.
        {Header + key("A\\B") + key("a", "@=\"p\"\r\n"),
         [](RegistryStore& s) { return s.createKey(RegRoot::ClassesRoot, "a\\C"); },
         Header + key("A\\B") + key("A", "@=\"p\"\r\n") + key("A\\C")},
        // The parent of a deleted last subkey was a key of its own: it stays, for its owner to delete.
        {Header + key("WorldEdit.w3x\\shell\\fullscreen\\command", "@=\"x\"\r\n"),
         [](RegistryStore& s) {
             // After command goes, its parent fullscreen, which the file had only implied, becomes
             // a key of its own; deleting it then leaves shell, which is written as a section of
             // its own.
             return s.deleteKey(RegRoot::ClassesRoot, "worldedit.w3x\\shell\\fullscreen\\command") &&
                    s.deleteKey(RegRoot::ClassesRoot, "WorldEdit.w3x\\shell\\fullscreen") &&
                    s.keyExists(RegRoot::ClassesRoot, "WorldEdit.w3x\\shell");
         },
         Header + key("WorldEdit.w3x\\shell")},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("r.reg", c.file);
        // Each case runs in one child process, so the memory limit and the alarm end only that
        // child.
        EXPECT_EQ(failingChildren(1, [&](int) {
                      // 256 MB and 30 s beyond what the child has, so a cost that outgrows the file fails
                      // instead of taking the machine; the sanitizers map terabytes up front.
                      std::ifstream status("/proc/self/status");
                      rlim_t kb = 0;
                      for (string line; std::getline(status, line);)
                          if (line.starts_with("VmData:")) kb = std::stoull(line.substr(7));
                      // RLIMIT_DATA is in bytes: the current data size plus 256 MB, with the hard
                      // and soft limits the same.
                      const rlimit limit{(kb + 256 * 1024) * 1024, (kb + 256 * 1024) * 1024};
                      // If the child still runs after 30 seconds, SIGALRM ends it and the case
                      // fails.
                      alarm(30);
                      // If the VmData line is missing, kb stays 0 and the case fails rather than
                      // run with no limit.
                      if (kb == 0 || setrlimit(RLIMIT_DATA, &limit) != 0) return false;
                      RegistryStore store(dir.file("r.reg"));
                      RegistryStore::Batch batch(store);
                      // The batch ends after change returns, so the single write happens inside
                      // the limits too.
                      return c.change(store);
                  }),
                  0)
            << c.written.substr(0, 200);
        // The parent checks the file the child left.
        EXPECT_EQ(dir.read("r.reg"), c.written);
    }
}
