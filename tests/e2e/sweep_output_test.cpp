// synthplan-sweep -o FILE as a process: it writes where the user means and
// destroys nothing. Links are followed to the file they name and stay
// links; a FIFO or a device is written to as it is; a file keeps its mode;
// any name that fits the folder works; an output that cannot be written is
// status 1, and so is one that "> FILE" could not write, refused before
// any planning; a folder that takes no new file, or a file that cannot be
// replaced, has FILE written in place, emptied only at the first rows; a
// signal leaves the old file whole and no temporary file behind; a
// file-size limit is a full disk; closed standard descriptors are not
// reused.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/process.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::process_result;

using testing::sweep;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string listing(const std::string& dir) {
  return testing::run_host_process("/bin/ls", {"-A", dir}).out;
}

// A scratch folder removed with all it holds.
struct folder : testing::scratch_dir {
  ~folder() { testing::run_host_process("/bin/rm", {"-rf", path()}); }
};

const std::string rows = sweep({"462813", "462820"}).out;

TEST(SweepOutput, LinksLeadToTheFileTheyName) {
  folder dir;
  const std::string target = dir.file("target.csv", "old\n");
  ASSERT_EQ(symlink("target.csv", (dir.path() + "/link.csv").c_str()), 0);
  ASSERT_EQ(symlink((dir.path() + "/link.csv").c_str(), (dir.path() + "/chain.csv").c_str()), 0);
  ASSERT_EQ(symlink("made.csv", (dir.path() + "/dangling.csv").c_str()), 0);
  for (const char* name : {"/link.csv", "/chain.csv"}) {
    ASSERT_EQ(sweep({"-o", dir.path() + name, "462813", "462820"}).status, 0) << name;
    struct stat status = {};
    ASSERT_EQ(lstat((dir.path() + name).c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << name << " stays a link";
    EXPECT_EQ(read_file(target), rows);
  }
  EXPECT_EQ(sweep({"-o", dir.path() + "/dangling.csv", "462813", "462820"}).status, 0);
  EXPECT_EQ(read_file(dir.path() + "/made.csv"), rows);
  EXPECT_EQ(listing(dir.path()), "chain.csv\ndangling.csv\nlink.csv\nmade.csv\ntarget.csv\n");
}

TEST(SweepOutput, AFileKeepsItsModeAndAnyNameThatFitsWorks) {
  folder dir;
  const std::string secret = dir.file("secret.csv", "old\n");
  ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
  ASSERT_EQ(sweep({"-o", secret, "462813", "462820"}).status, 0);
  struct stat status = {};
  ASSERT_EQ(stat(secret.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(read_file(secret), rows);
  const std::string long_name = dir.path() + "/" + std::string(250, 'n');
  EXPECT_EQ(sweep({"-o", long_name, "462813", "462820"}).status, 0);
  EXPECT_EQ(read_file(long_name), rows);
}

TEST(SweepOutput, AFifoIsWrittenToAsItIs) {
  folder dir;
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader is a process of the shell's that starts the sweep (no
  // thread: under qemu-user a second thread may hang).
  const std::string received = dir.path() + "/received";
  const process_result r =
      testing::run_process_after("cat '" + fifo + "' >'" + received + "' &", SYNTHPLAN_SWEEP_EXE,
                                 {"-o", fifo, "462813", "462820"});
  EXPECT_EQ(r.status, 0) << r.err;
  for (int i = 0; i < 500 && read_file(received) != rows; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(read_file(received), rows);
  struct stat status = {};
  ASSERT_EQ(stat(fifo.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  EXPECT_EQ(listing(dir.path()), "fifo\nreceived\n");
}

TEST(SweepOutput, ADeviceStaysADevice) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root may make a device node";
  }
  folder dir;
  const std::string null = dir.path() + "/null";
  ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  EXPECT_EQ(sweep({"-o", null, "462813", "462820"}).status, 0);
  struct stat status = {};
  ASSERT_EQ(stat(null.c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  EXPECT_EQ(listing(dir.path()), "null\n");
  // And standard output by its name.
  EXPECT_EQ(sweep({"-o", "/dev/stdout", "462813", "462820"}).out, rows);
}

TEST(SweepOutput, AFailedWriteToTheOutputIsStatus1) {
  // A device that takes no byte, written to as it is.
  const process_result r = sweep({"-o", "/dev/full", "462813", "462820"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, 41), "synthplan-sweep: cannot write \"/dev/full\"");
  struct stat status = {};
  ASSERT_EQ(stat("/dev/full", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  // A search whose rows fall back tells of them only once they are out:
  // after a failed write, that it failed is all it says, on one thread or
  // several, for a band or a list.
  const std::vector<std::string> searched = {"--nearest", "--ndiv-range", "1:2", "-o", "/dev/full"};
  const struct {
    std::vector<std::string> args;
    std::string input;
  } failing[] = {{{"-j", "1", "60000000", "60000001"}, ""},
                 {{"-j", "3", "60000000", "60000001"}, ""},
                 {{"--list", "-"}, "60000000\n60000001\n"}};
  for (const auto& c : failing) {
    std::vector<std::string> args = searched;
    args.insert(args.end(), c.args.begin(), c.args.end());
    const process_result failed = sweep(args, c.input);
    EXPECT_EQ(failed.status, 1) << c.args[0];
    EXPECT_EQ(failed.err.substr(0, 41), "synthplan-sweep: cannot write \"/dev/full\"") << c.args[0];
    EXPECT_EQ(failed.err.find('\n'), failed.err.size() - 1) << "one line: " << failed.err;
  }
}

TEST(SweepOutput, AnOutputThatCannotBeWrittenIsStatus1) {
  folder dir;
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {dir.path() + "/no/rows.csv", "No such file or directory"},
      {dir.path(), "Is a directory"},
      {dir.path() + "/" + std::string(300, 'n'), "File name too long"},
  };
  for (const auto& c : cases) {
    const process_result r = sweep({"-o", c.path, "462813", "462820"});
    EXPECT_EQ(r.status, 1) << c.reason;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(0, 31), "synthplan-sweep: cannot write \"");
  }
  EXPECT_EQ(listing(dir.path()), "");
}

// The user the unprivileged runs take where the tests run as root.
constexpr uid_t user = 65534;

std::string owner_and_mode(const std::string& path) {
  struct stat status = {};
  if (stat(path.c_str(), &status) != 0) {
    return "missing";
  }
  return std::to_string(status.st_uid) + " " + std::to_string(status.st_mode & 07777);
}

TEST(SweepOutput, AFolderThatTakesNoNewFileHasTheFileWrittenInPlace) {
  folder dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string locked = dir.path() + "/locked";
  ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
  const std::string file = locked + "/rows.csv";
  const std::string list = dir.file("list.txt", "60000000\n");
  const std::string empty_list = dir.file("empty.txt", "# nothing\n");
  const std::string readings = dir.file("readings.txt", "55000002 x\n");
  for (const std::string& path : {list, empty_list, readings}) {
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  }
  const struct {
    std::vector<std::string> args;
    int status;
    std::string left; // what FILE holds after the run; "old" as it was
  } cases[] = {
      {{"462813", "462820"}, 0, rows},
      {{"--list", list}, 0, sweep({"--list", list}).out},
      // Runs that fail before their first row leave FILE as it was.
      {{"--list", dir.path() + "/nosuch.txt"}, 2, "old\n"},
      {{"--calibrate", readings}, 2, "old\n"},
      {{"--format", "c", "--list", empty_list}, 2, "old\n"},
      // A run that ends well with no byte leaves it empty, as any file.
      {{"--format", "jsonl", "--list", empty_list}, 0, ""},
  };
  for (const auto& c : cases) {
    chmod(locked.c_str(), 0755);
    std::ofstream(file) << "old\n";
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    std::vector<std::string> args = {"-o", file};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const process_result r = testing::run_process_unprivileged(SYNTHPLAN_SWEEP_EXE, args);
    if (r.status == -1) {
      GTEST_SKIP() << "no setpriv to drop root's privileges with";
    }
    EXPECT_EQ(r.status, c.status) << c.args[1] << ": " << r.err;
    EXPECT_EQ(read_file(file), c.left) << c.args[1];
    EXPECT_EQ(listing(locked), "rows.csv\n");
  }
  chmod(locked.c_str(), 0755);
}

// -o writes what "> FILE" may write and nothing else: a file that ">"
// could not open is refused before any planning, and one that can be
// opened but not replaced (another user's, in a sticky folder) is written
// in place. As the unprivileged user, against root's files.
TEST(SweepOutput, OnlyWhatARedirectionMayWrite) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "another user's files need root to make";
  }
  const struct {
    const char* name;
    uid_t folder_owner;
    mode_t folder_mode;
    uid_t file_owner;
    mode_t file_mode;
    int status;
    bool written; // the rows, else the old file as it was
  } cases[] = {
      {"own read-only file", user, 0755, user, 0444, 1, false},
      {"root's file in the user's folder", user, 0755, 0, 0644, 1, false},
      {"root's writable file in a sticky folder", 0, 01777, 0, 0666, 0, true},
      {"root's read-only file in a sticky folder", 0, 01777, 0, 0644, 1, false},
      {"own file in a sticky folder", 0, 01777, user, 0644, 0, true},
      {"own file in the user's folder", user, 0755, user, 0640, 0, true},
  };
  for (const auto& c : cases) {
    folder dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string place = dir.path() + "/place";
    ASSERT_EQ(mkdir(place.c_str(), 0700), 0);
    const std::string file = place + "/rows.csv";
    std::ofstream(file) << "old\n";
    ASSERT_EQ(chown(file.c_str(), c.file_owner, c.file_owner), 0);
    ASSERT_EQ(chmod(file.c_str(), c.file_mode), 0);
    ASSERT_EQ(chown(place.c_str(), c.folder_owner, c.folder_owner), 0);
    ASSERT_EQ(chmod(place.c_str(), c.folder_mode), 0);
    const std::string before = owner_and_mode(file);
    const process_result run =
        testing::run_process_unprivileged(SYNTHPLAN_SWEEP_EXE, {"-o", file, "462813", "462820"});
    if (run.status == -1) {
      GTEST_SKIP() << "no setpriv to drop root's privileges with";
    }
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
    EXPECT_EQ(read_file(file), c.written ? rows : "old\n") << c.name;
    if (c.status == 1) {
      EXPECT_EQ(run.err, "synthplan-sweep: cannot write \"" + file + "\": Permission denied\n")
          << c.name;
    }
    // The owner and mode stay where the file is written in place or kept.
    if (c.file_owner == 0 || !c.written) {
      EXPECT_EQ(owner_and_mode(file), before) << c.name;
    }
    EXPECT_EQ(listing(place), "rows.csv\n") << c.name;
  }
}

// Every signal whose default ends the process removes the temporary file
// first, then ends it as that signal would have.
TEST(SweepOutput, ASignalLeavesTheOldFileWholeAndNoTemporaryFile) {
  // SIGQUIT and SIGXCPU would dump a core.
  const rlimit no_core = {0, 0};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &no_core), 0);
  for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                           SIGXCPU, SIGVTALRM, SIGPROF}) {
    folder dir;
    const std::string file = dir.file("rows.csv", "old\n");
    // The list comes from a pipe the test holds open: the sweep waits with
    // its temporary file made.
    testing::running_process running(SYNTHPLAN_SWEEP_EXE, {"-o", file, "--list", "-"}, false);
    ASSERT_TRUE(running.started());
    running.write_input("60000000\n");
    for (int i = 0; i < 500 && listing(dir.path()).find(".synthplan-") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(listing(dir.path()).find(".synthplan-"), std::string::npos);
    running.signal(number);
    EXPECT_EQ(running.finish().status, 128 + number) << strsignal(number);
    EXPECT_EQ(listing(dir.path()), "rows.csv\n") << strsignal(number);
    EXPECT_EQ(read_file(file), "old\n");
  }
}

// A file-size limit is a full disk: the rows that went out whole, a
// message and status 1, and no temporary file.
TEST(SweepOutput, AFileSizeLimitIsAFullDisk) {
  folder dir;
  const std::string redirected = dir.file("redirected.csv");
  const process_result r = testing::run_process_after("ulimit -f 100", SYNTHPLAN_SWEEP_EXE,
                                                      {"462813", "1462813"}, redirected.c_str());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "synthplan-sweep: cannot write to standard output\n");
  const std::string kept = read_file(redirected);
  // 100 blocks: of 512 bytes in dash, 1024 in bash.
  ASSERT_GT(kept.size(), 51'200u - 100u);
  EXPECT_LE(kept.size(), 102'400u);
  EXPECT_EQ(kept, sweep({"462813", "1462813"}).out.substr(0, kept.size()));
  EXPECT_EQ(kept.back(), '\n');
  const std::string file = dir.file("rows.csv", "old\n");
  const process_result o = testing::run_process_after("ulimit -f 100", SYNTHPLAN_SWEEP_EXE,
                                                      {"-o", file, "462813", "1462813"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "synthplan-sweep: cannot write \"" + file + "\"\n");
  EXPECT_EQ(read_file(file), "old\n");
  EXPECT_EQ(listing(dir.path()), "redirected.csv\nrows.csv\n");
}

// A standard descriptor closed at the start is not reused: a closed
// standard input read as the list is an error, a closed standard output a
// failed write, and a closed standard error changes no status.
TEST(SweepOutput, ClosedStandardDescriptors) {
  folder dir;
  const std::string file = dir.path() + "/out.csv";
  const struct {
    const char* setup;
    std::vector<std::string> args;
    int status;
    const char* err;
    std::string out = {};
  } cases[] = {
      {"exec <&-", {"--list", "-"}, 2, "synthplan-sweep: cannot read standard input: "},
      {"exec <&-", {"--list", "-", "-o", file}, 2, "synthplan-sweep: cannot read standard input: "},
      {"exec <&-", {"--calibrate", "-"}, 2, "synthplan-sweep: cannot read standard input: "},
      {"exec <&-",
       {"--calibrate", "-", "-o", file},
       2,
       "synthplan-sweep: cannot read standard input: "},
      {"exec >&-", {"462813", "462820"}, 1, "synthplan-sweep: cannot write to standard output\n"},
      {"exec >&-", {"--version"}, 1, "synthplan-sweep: cannot write to standard output\n"},
      {"exec 2>&-", {"462813", "462820"}, 0, "", rows},
      {"exec 2>&-", {"462812", "462820"}, 2, ""},
      {"exec 2>&-", {"-o", file, "462813", "462820"}, 0, ""},
  };
  for (const auto& c : cases) {
    const process_result r = testing::run_process_after(c.setup, SYNTHPLAN_SWEEP_EXE, c.args);
    EXPECT_EQ(r.status, c.status) << c.setup << " " << c.args[0];
    EXPECT_EQ(r.err.substr(0, std::string(c.err).size()), c.err) << c.setup << " " << c.args[0];
    EXPECT_EQ(r.out, c.out) << c.setup << " " << c.args[0];
  }
  // The file of the last run holds the rows; none of the others kept one.
  EXPECT_EQ(read_file(file), rows);
  EXPECT_EQ(listing(dir.path()), "out.csv\n");
}

} // namespace
} // namespace synthplan
