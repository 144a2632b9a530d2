// synthplan-sweep -o FILE as a process: it writes where the user means and
// destroys nothing. Links are followed to the file they name and stay
// links; a FIFO or a device is written to as it is; a file keeps its mode;
// any name that fits the folder works; an output that cannot be written is
// status 1; a folder that takes no new file has FILE written in place; and
// a SIGTERM leaves the old file whole and no temporary file behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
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

process_result sweep(const std::vector<std::string>& args) {
  return testing::run_process(SYNTHPLAN_SWEEP_EXE, args);
}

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

TEST(SweepOutput, AFolderThatTakesNoNewFileHasTheFileWrittenInPlace) {
  folder dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string locked = dir.path() + "/locked";
  ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
  const std::string file = locked + "/rows.csv";
  std::ofstream(file) << "old\n";
  ASSERT_EQ(chmod(file.c_str(), 0666), 0);
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  const process_result r =
      testing::run_process_unprivileged(SYNTHPLAN_SWEEP_EXE, {"-o", file, "462813", "462820"});
  if (r.status == -1) {
    GTEST_SKIP() << "no setpriv to drop root's privileges with";
  }
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(file), rows);
  EXPECT_EQ(listing(locked), "rows.csv\n");
  chmod(locked.c_str(), 0755);
}

TEST(SweepOutput, ASignalLeavesTheOldFileWholeAndNoTemporaryFile) {
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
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
    EXPECT_EQ(running.finish().status, 128 + number);
    EXPECT_EQ(listing(dir.path()), "rows.csv\n") << number;
    EXPECT_EQ(read_file(file), "old\n");
  }
}

} // namespace
} // namespace synthplan
