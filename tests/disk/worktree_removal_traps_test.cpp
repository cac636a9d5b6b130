// Worktrees that git itself refuses to remove, and a second process that renames and swaps
// folders at every step of a removal: nothing but the worktree that was checked ever goes, and
// every refusal says its own reason.
#include "removal_fixture.h"

#include "common/path_text.h"
#include "common/utf8.h"
#include "discovery/shell.h"
#include "disk/git.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using State = DiskItem::State;
using Step = Disk::RemovalStep;

const std::string kNotBack = "Its git record does not point back to it. Nothing was removed.";
const std::string kSubmodules = "Working trees containing submodules cannot be moved or removed. Nothing was removed.";

// The private name a removal set the worktree aside under, "" when there is none.
std::string holding(const std::string& folder) {
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().native().starts_with(".tavlin-removing-")) return entry.path().native();
  return {};
}

// A folder of 62 files in four subfolders that no removal may touch.
void makeVictim(const std::string& folder) {
  for (int i = 0; i < 62; ++i) writeFile(folder + "/" + std::to_string(i % 4) + "/f" + std::to_string(i), "keep\n");
}

int filesIn(const std::string& folder) {
  int count = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file() && readText(it->path()) == "keep\n") ++count;
  return count;
}

std::string output(const std::vector<std::string>& arguments) { return Shell::run(*Git::path(), arguments); }

// Every file descriptor taken while it lives: the limit is lowered to the highest one open and
// the gaps below are filled.
class NoFreeDescriptor {
 public:
  NoFreeDescriptor() {
    ::getrlimit(RLIMIT_NOFILE, &m_limit);
    int highest = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
      highest = std::max(highest, std::stoi(entry.path().filename().native()));
    rlimit lowered = m_limit;
    lowered.rlim_cur = static_cast<rlim_t>(highest) + 1;
    ::setrlimit(RLIMIT_NOFILE, &lowered);
    for (int fd; (fd = ::open("/", O_PATH | O_CLOEXEC)) >= 0;) m_taken.push_back(fd);
  }
  ~NoFreeDescriptor() {
    for (int fd : m_taken) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &m_limit);
  }
  NoFreeDescriptor(const NoFreeDescriptor&) = delete;
  NoFreeDescriptor& operator=(const NoFreeDescriptor&) = delete;

 private:
  rlimit m_limit{};
  std::vector<int> m_taken;
};

}  // namespace

// A .git that is a link to a sibling's, or a file that names the sibling's record: the record does
// not point back, git would refuse, and the sibling keeps its record and with it the commit only
// its detached HEAD reaches. With changes, the folder alone goes to the Trash.
TEST_F(WorktreeRemoval, ARecordThatDoesNotPointBackIsNeverDropped) {
  const std::string sibling = add("sibling");
  ASSERT_EQ(runGit({"-C", sibling, "checkout", "-q", "--detach"}), std::nullopt);
  writeFile(sibling + "/work.txt", "work\n");
  ASSERT_EQ(runGit({"-C", sibling, "add", "work.txt"}), std::nullopt);
  ASSERT_EQ(runGit({"-C", sibling, "commit", "-q", "-m", "detached"}), std::nullopt);
  const std::string head = readText(records("sibling") + "/HEAD");
  const struct {
    const char* name;
    std::function<void(const std::string& git)> point;
    bool dirty;
  } rows[] = {
      {"link", [&](const std::string& at) { fs::create_symlink(sibling + "/.git", at); }, false},
      {"file", [&](const std::string& at) { writeFile(at, "gitdir: " + records("sibling") + "\n"); }, false},
      {"dirty-link", [&](const std::string& at) { fs::create_symlink(sibling + "/.git", at); }, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string copy = repo + "/.claude/worktrees/" + row.name;
    fs::copy(sibling, copy, fs::copy_options::recursive);
    fs::remove(copy + "/.git");
    row.point(copy + "/.git");
    if (row.dirty) writeFile(copy + "/new.txt", "new\n");
    const DiskItem item = listed(copy);
    ASSERT_EQ(item.state, row.dirty ? State::uncommitted() : State::removable());

    const std::optional<std::string> outcome = remove(item);
    EXPECT_EQ(outcome, row.dirty ? std::nullopt : std::optional(kNotBack));
    EXPECT_EQ(present(copy + "/work.txt"), !row.dirty);
    EXPECT_EQ(readText(records("sibling") + "/HEAD"), head);
    EXPECT_EQ(readText(records("sibling") + "/gitdir"), sibling + "/.git\n");
    EXPECT_EQ(output({"-C", sibling, "status", "--porcelain"}), "");
  }
  EXPECT_EQ(readText(trash + "/files/dirty-link/new.txt"), "new\n");
}

// git refuses every worktree with submodules, populated or not; a deinitialised one leaves its
// repository in the record's modules folder, there the only copy of a commit made in it.
TEST_F(WorktreeRemoval, AWorktreeWithSubmodulesIsRefusedAsGitRefusesIt) {
  const std::string sub = home + "/sub";
  makeRepository(sub);
  ASSERT_EQ(runGit({"-C", repo, "-c", "protocol.file.allow=always", "submodule", "add", "-q", sub, "mod"}),
            std::nullopt);
  ASSERT_EQ(runGit({"-C", repo, "commit", "-q", "-m", "submodule"}), std::nullopt);
  auto update = [](const std::string& path) {
    EXPECT_EQ(runGit({"-C", path, "-c", "protocol.file.allow=always", "submodule", "update", "-q", "--init"}),
              std::nullopt);
  };
  const std::string never = add("never");
  const std::string populated = add("populated");
  update(populated);
  const std::string deinit = add("deinit");
  update(deinit);
  writeFile(deinit + "/mod/own.txt", "own\n");
  ASSERT_EQ(runGit({"-C", deinit + "/mod", "add", "own.txt"}), std::nullopt);
  ASSERT_EQ(runGit({"-C", deinit + "/mod", "commit", "-q", "-m", "only here"}), std::nullopt);
  const std::string commit(trimWhitespace(output({"-C", deinit + "/mod", "rev-parse", "HEAD"})));
  ASSERT_EQ(runGit({"-C", deinit, "submodule", "deinit", "-q", "-f", "mod"}), std::nullopt);
  const std::string dirty = addDirty("dirty");

  for (const auto& [path, state] : {std::pair{never, State::removable()}, std::pair{populated, State::removable()},
                                    std::pair{deinit, State::removable()}, std::pair{dirty, State::uncommitted()}}) {
    SCOPED_TRACE(path);
    const DiskItem item = listed(path);
    ASSERT_EQ(item.state, state);
    EXPECT_EQ(remove(item), kSubmodules);
    EXPECT_TRUE(present(path + "/file.txt"));
    EXPECT_TRUE(present(records(lastPathComponent(path)) + "/gitdir"));
  }
  EXPECT_EQ(runGit({"--git-dir", records("deinit") + "/modules/mod", "cat-file", "-e", commit}), std::nullopt);
  EXPECT_FALSE(present(trash));
}

// Each refusal says its own reason: git failing says git's words, and a process out of file
// descriptors says so, rather than "It changed since the list was made".
TEST_F(WorktreeRemoval, GitFailingSaysWhy) {
  const std::string broken = add("broken");
  const DiskItem item = listed(broken);
  ASSERT_EQ(item.state, State::removable());
  writeFile(records("broken") + "/index", "not an index\n");
  const std::optional<std::string> failed = remove(item);
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->starts_with("Nothing was removed: git could not check it: ")) << *failed;
  EXPECT_NE(failed->find("index"), std::string::npos) << *failed;
  EXPECT_TRUE(present(broken + "/file.txt"));
}

TEST_F(WorktreeRemoval, NoFreeDescriptorSaysWhy) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own to check memory";
#endif
  const std::string clean = add("clean");
  const std::string dirty = addDirty("dirty");
  for (const std::string& path : {clean, dirty}) {
    SCOPED_TRACE(path);
    const DiskItem listedItem = listed(path);
    std::optional<std::string> outcome;
    {
      NoFreeDescriptor none;
      outcome = remove(listedItem);
    }
    EXPECT_EQ(outcome, "No file descriptor was free to check it. Nothing was removed.");
    EXPECT_TRUE(present(path + "/file.txt"));
  }
  EXPECT_FALSE(present(trash));
}

// A worktree whose index git cannot read counts as holding changes: it goes to the Trash whole, and
// its record, which might hold its submodules, stays.
TEST_F(WorktreeRemoval, AWorktreeGitCannotReadGoesToTheTrashKeepingItsRecord) {
  const std::string broken = add("broken");
  writeFile(records("broken") + "/index", "not an index\n");
  const DiskItem item = listed(broken);
  ASSERT_EQ(item.state, State::uncommitted());
  EXPECT_EQ(remove(item), std::nullopt);
  EXPECT_EQ(readText(trash + "/files/broken/file.txt"), "x\n");
  EXPECT_TRUE(present(records("broken") + "/gitdir"));
}

// A second process renames the worktree away and another folder onto its private name at each step
// after the move: that folder is never deleted nor sent to the Trash, and nothing is said to be
// removed. At the last step it swaps git's record for a sibling's, which stays.
TEST_F(WorktreeRemoval, AFolderSwappedOntoThePrivateNameIsNeverRemoved) {
  const std::string sibling = add("sibling");
  const struct {
    const char* name;
    bool dirty;
    std::optional<Step> at;     // else the deletion's second folder, or the Trash's own rename
    bool renaming;
    std::function<std::string(const std::string& path)> reason;
  } rows[] = {
      {"set-aside", false, Step::setAside, false, [](const std::string&) { return kMoved; }},
      {"before-git", false, Step::checking, false, [](const std::string&) { return kMoved; }},
      {"after-git", false, Step::checked, false, [](const std::string&) { return kMoved; }},
      {"before-deleting", false, Step::deleting, false, [](const std::string&) { return kMoved; }},
      {"mid-deletion", false, std::nullopt, false,
       [](const std::string& path) { return "Could not delete " + path + ": it was moved away while it was deleted"; }},
      {"trash-set-aside", true, Step::setAside, false, [](const std::string&) { return kMoved; }},
      {"before-trash", true, Step::trashing, false, [](const std::string&) { return kMoved; }},
      {"trash-rename", true, std::nullopt, true,
       [](const std::string& path) {
         return "Could not move " + path + " to the Trash: something else took its place; it was put back";
       }},
  };
  const std::string worktrees = repo + "/.claude/worktrees";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::create_directories(tmp / "gone");
    const std::string victim = tmp / ("victim-" + std::string(row.name));
    makeVictim(victim);
    for (const char* folder : {"a", "b"}) writeFile(tmp / "tracked/" + folder + "/file", "x\n");
    const std::string path = row.dirty ? addDirty(row.name) : add(row.name);
    fs::copy(tmp / "tracked", path, fs::copy_options::recursive);
    ASSERT_EQ(runGit({"-C", path, "add", "a", "b"}), std::nullopt);
    if (!row.dirty) {
      ASSERT_EQ(runGit({"-C", path, "commit", "-q", "-m", "folders"}), std::nullopt);
    }
    const DiskItem item = listed(path);
    ASSERT_EQ(item.state, row.dirty ? State::uncommitted() : State::removable());
    std::string movedTo;
    auto swap = [&] {
      const std::string aside = holding(worktrees);
      ASSERT_FALSE(aside.empty());
      movedTo = tmp / "gone/" + row.name;
      fs::rename(aside, movedTo);
      fs::rename(victim, aside);
    };
    services.stepping = [&](Step reached) {
      if (row.at == reached) swap();
    };
    int opened = 0;
    services.touching = [&](const std::string&) {
      if (!row.at && !row.renaming && ++opened == 3) swap();
    };
    services.trash.renaming = [&] {
      if (row.renaming) swap();
    };

    EXPECT_EQ(remove(item), row.reason(path));
    const std::string aside = holding(worktrees);
    if (aside.empty()) {
      ADD_FAILURE() << "the folder put at the private name is gone";
      continue;
    }
    EXPECT_EQ(filesIn(aside), 62);
    EXPECT_TRUE(present(records(row.name) + "/gitdir"));
    if (row.at || row.renaming) {
      EXPECT_TRUE(present(movedTo + "/a/file"));
    }
    fs::rename(aside, victim);
  }
  EXPECT_FALSE(present(trash + "/files/trash-rename"));
  EXPECT_TRUE(fs::is_empty(trash + "/info"));

  // The record swapped for the sibling's just before it is dropped: the sibling's stays.
  for (const bool dirty : {false, true}) {
    const std::string name = dirty ? "record-dirty" : "record";
    const std::string path = dirty ? addDirty(name) : add(name);
    const DiskItem item = listed(path);
    services.touching = {};
    services.trash.renaming = {};
    services.stepping = [&](Step reached) {
      if (reached != Step::droppingRecord) return;
      fs::rename(records(name), tmp / ("gone-record-" + name));
      fs::rename(records("sibling"), records(name));
    };
    EXPECT_EQ(remove(item), std::nullopt);
    EXPECT_EQ(readText(records(name) + "/gitdir"), sibling + "/.git\n");
    fs::rename(records(name), records("sibling"));
  }
  EXPECT_EQ(output({"-C", sibling, "status", "--porcelain"}), "");
}
