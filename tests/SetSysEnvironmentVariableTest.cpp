/*
 * Checks that setting an environment variable reaches both this process and shells started later,
 * and that unusable names or values leave the environment as it was. The fixture gives its
 * variable a known value before each test and removes it afterwards. Tests for rejected input then
 * compare against that value. Malformed UTF-8 is reported by exceptions, while names the system
 * refuses are passed over silently.
 */
#include "Core/Interfaces/SetSysEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>

#include <utf8.h>

namespace {

using Zelvan::Core::SetSysEnvironmentVariable;

// The substitute text separates a variable that is missing from one that is set but empty.
std::string ValueOf(const char* name) {
  const char* value = getenv(name);
  return value == nullptr ? "<unset>" : value;
}

// What a shell started now sees of the variable.
std::string ValueInChild(const std::string& name) {
  // The dash without a colon makes the shell use the fallback only for an unset variable, not for
  // an empty one. The name is pasted into the command, so it must be a valid shell identifier.
  const std::string command = "printf '%s' \"${" + name + "-<unset>}\"";
  // Closing through pclose also waits for the child. The deleter is not run for a null pointer, so
  // a failed popen needs no cleanup.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string text;
  if (!pipe) return "<no child>";
  char buffer[256];
  for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe.get())) > 0;) text.append(buffer, n);
  return text;
}

class EnvironmentVariable : public ::testing::Test {
 protected:
  void SetUp() override { setenv(kName, "before", 1); }
  void TearDown() override { unsetenv(kName); }
  static constexpr const char* kName = "ZELVAN_TEST_VARIABLE";
};

TEST_F(EnvironmentVariable, ChildStartedAfterwardsInheritsTheUtf8Value) {
  // Holds characters of two, three and four bytes. The literal is split before the "e", which
  // would otherwise be read as another digit of the hex escape.
  const std::string value = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80";
  SetSysEnvironmentVariable(kName, value);
  EXPECT_EQ(value, ValueOf(kName));
  EXPECT_EQ(value, ValueInChild(kName));

  SetSysEnvironmentVariable(kName, "");
  EXPECT_EQ("", ValueInChild(kName));
}

TEST_F(EnvironmentVariable, NonAsciiNameIsSet) {
  const std::string name = std::string(kName) + "_\xC3\xA9";
  SetSysEnvironmentVariable(name, "accented");
  EXPECT_EQ("accented", ValueOf(name.c_str()));
  // TearDown removes only the fixture's own variable.
  unsetenv(name.c_str());
}

// Name and value are each tested with the other one valid. C3 needs a continuation byte and 28 is
// none; E2 opens a three-byte sequence that ends after two; ED A0 80 encodes the surrogate D800;
// C0 80 is an overlong form of NUL.
TEST_F(EnvironmentVariable, InvalidUtf8ThrowsAndSetsNothing) {
  const std::string valid = "value";
  const std::string badByte = "\xC3\x28";
  const std::string cutShort = "\xE2\x82";
  const std::string surrogate = "\xED\xA0\x80";
  const std::string overlongName = std::string(kName) + "\xC0\x80";
  const std::string badName = std::string(kName) + badByte;

  EXPECT_THROW(SetSysEnvironmentVariable(kName, badByte), utf8::invalid_utf8);
  EXPECT_THROW(SetSysEnvironmentVariable(kName, cutShort), utf8::not_enough_room);
  EXPECT_THROW(SetSysEnvironmentVariable(kName, surrogate), utf8::invalid_code_point);
  EXPECT_THROW(SetSysEnvironmentVariable(overlongName, valid), utf8::invalid_utf8);
  EXPECT_THROW(SetSysEnvironmentVariable(badName, valid), utf8::invalid_utf8);

  EXPECT_EQ("before", ValueOf(kName));
  EXPECT_EQ("<unset>", ValueOf(badName.c_str()));
  EXPECT_EQ("<unset>", ValueOf(overlongName.c_str()));
}

TEST_F(EnvironmentVariable, EmbeddedNulChangesNoVariable) {
  // The text before the NUL names another variable (or value) than the one asked for.
  SetSysEnvironmentVariable(std::string(kName) + std::string("\0X", 2), "other");
  // The length is passed explicitly, 3 + 1 + 5 = 9, because construction from a plain literal
  // would stop at the NUL.
  SetSysEnvironmentVariable(kName, std::string("cut\0short", 9));
  EXPECT_EQ("before", ValueOf(kName));
}

TEST_F(EnvironmentVariable, NameTheSystemRefusesIsNotReported) {
  EXPECT_NO_THROW(SetSysEnvironmentVariable("", "value"));
  EXPECT_NO_THROW(SetSysEnvironmentVariable("ZELVAN=TEST", "value"));
  // A name containing "=" must not be split into a shorter name and a value.
  EXPECT_EQ("<unset>", ValueOf("ZELVAN"));
}

}  // namespace
