/*
 * Checks that glog's two global levels can be set directly or from GLOG_v and GLOG_buflevel, and
 * which log line each outcome writes. Flags and environment belong to the whole process, so the
 * fixture saves the flags, clears the variables and puts the flags back after each test. Capturing
 * starts before the calls under test, because their log lines are compared as complete lists.
 */
#include "Core/Interfaces/LoggingUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <glog/logging.h>

#include "tests/support/LogCapture.h"

namespace {

using namespace Zelvan::Logging;
using Zelvan::Testing::LogCapture;

// Restores both levels and both variables after each test.
class LogLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    savedV_ = FLAGS_v;
    savedBuf_ = FLAGS_logbuflevel;
    // A value inherited from the shell that runs the tests would otherwise reach the test for
    // unset variables.
    unsetenv("GLOG_v");
    unsetenv("GLOG_buflevel");
  }
  void TearDown() override {
    FLAGS_v = savedV_;
    FLAGS_logbuflevel = savedBuf_;
    unsetenv("GLOG_v");
    unsetenv("GLOG_buflevel");
  }

 private:
  int savedV_ = 0;
  int savedBuf_ = 0;
};

TEST_F(LogLevels, SettersStoreAndLogTheNewValue) {
  LogCapture capture;
  SetLogLevel(3);
  SetLogBufLevel(-1);
  EXPECT_EQ(3, FLAGS_v);
  EXPECT_EQ(-1, FLAGS_logbuflevel);
  EXPECT_EQ((std::vector<std::string>{"Current log level set to: 3",
                                      "Current logbuf level set to: -1"}),
            capture.Messages(google::GLOG_INFO));
  for (const auto& line : capture.Lines()) EXPECT_EQ("LoggingUtils.cpp", line.file);
}

TEST_F(LogLevels, UnsetVariableChangesNothingAndLogsNothing) {
  // A value set on purpose, so that a reset to some default would show.
  FLAGS_v = 5;
  LogCapture capture;
  EXPECT_FALSE(ResetLogLevelToEnvironment());
  EXPECT_FALSE(ResetLogBufLevelToEnvironment());
  EXPECT_EQ(5, FLAGS_v);
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(LogLevels, VerbosityComesFromTheLeadingNumberOfGlogV) {
  const struct {
    const char* value;
    // Leading blanks and a sign are accepted and text after the digits is ignored: " -3xyz" gives
    // -3.
    int level;
  } cases[] = {{"2", 2}, {" -3xyz", -3}, {"+7", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The 1 allows overwriting; without it the first row's value would stay for the following
    // rows.
    setenv("GLOG_v", c.value, 1);
    LogCapture capture;
    EXPECT_TRUE(ResetLogLevelToEnvironment());
    EXPECT_EQ(c.level, FLAGS_v);
    EXPECT_EQ(std::vector<std::string>{"Current log level set to: " + std::to_string(c.level)},
              capture.Messages(google::GLOG_INFO));
  }
}

TEST_F(LogLevels, UnusableValuesWarnAndLeaveTheLevelsAlone) {
  const struct {
    const char* variable;
    const char* value;
    bool (*reset)();
    const char* warning;
  } cases[] = {
      {"GLOG_v", "xyz", ResetLogLevelToEnvironment, "Cannot get value of GLOG_v. DATA: xyz"},
      {"GLOG_v", "", ResetLogLevelToEnvironment, "Cannot get value of GLOG_v. DATA: "},
      {"GLOG_v", "99999999999", ResetLogLevelToEnvironment,
       "Environment value of GLOG_v out of range."},
      {"GLOG_buflevel", "-x1", ResetLogBufLevelToEnvironment,
       "Cannot get value of GLOG_buflevel. DATA: -x1"},
      {"GLOG_buflevel", "99999999999", ResetLogBufLevelToEnvironment,
       "Environment value of GLOG_buflevel out of range."},
  };
  FLAGS_v = 4;
  FLAGS_logbuflevel = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    setenv(c.variable, c.value, 1);
    LogCapture capture;
    EXPECT_FALSE(c.reset());
    EXPECT_EQ(std::vector<std::string>{c.warning}, capture.Messages(google::GLOG_WARNING));
    EXPECT_TRUE(capture.Messages(google::GLOG_INFO).empty());
    // Both levels are checked in each row, so a reset that touched the other variable's level
    // would be noticed too.
    EXPECT_EQ(4, FLAGS_v);
    EXPECT_EQ(1, FLAGS_logbuflevel);
    // Keeps one row's variable from being present in the next.
    unsetenv(c.variable);
  }
}

TEST_F(LogLevels, BufferingLevelComesFromGlogBuflevel) {
  setenv("GLOG_buflevel", "2", 1);
  LogCapture capture;
  EXPECT_TRUE(ResetLogBufLevelToEnvironment());
  EXPECT_EQ(2, FLAGS_logbuflevel);
  EXPECT_EQ(std::vector<std::string>{"Current logbuf level set to: 2"},
            capture.Messages(google::GLOG_INFO));
}

}  // namespace
