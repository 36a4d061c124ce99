// The application's user defaults and the any-application domain.
#include <atomic>
#include <mutex>
#include <vector>

#include "tests/contract/contract_test.h"

namespace tollwick::contract {
namespace {

using platform::Value;

// Observers may be called on any thread: what they hear is kept under a lock.
class Heard : public platform::KeyValueObserver {
 public:
  // Records the key path and the new value under the lock, whatever thread the store calls from. A
  // removal arrives here as a null new value.
  void observeValue(const std::string& keyPath, const platform::KeyValueChange& change,
                    void*) override {
    std::lock_guard lock(mutex_);
    changes_.push_back({keyPath, change.newValue});
  }
  // Returns a copy made under the lock, so the test thread can inspect it while the observer keeps
  // appending.
  std::vector<std::pair<std::string, std::optional<Value>>> changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
  }

 private:
  // Declared mutable so that the const changes() can take the lock.
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::optional<Value>>> changes_;
};

// A key that is absent reads as no object, false and 0.
TEST_F(ContractTest, WriteReadAndDeleteEachKind) {
  auto& defaults = platform().defaults;
  defaults.removeObject("ContractKey");
  EXPECT_FALSE(defaults.objectForKey("ContractKey").has_value());
  EXPECT_FALSE(defaults.boolForKey("ContractKey"));
  EXPECT_EQ(defaults.doubleForKey("ContractKey"), 0);

  defaults.setBool("ContractKey", true);
  EXPECT_EQ(defaults.objectForKey("ContractKey"), std::optional<Value>(Value(true)));

  // The store's own readings of what another writer may have left.
  struct Row {
    const char* name;
    Value stored;
    bool asBool;
    double asDouble;
  };
  // Numbers read true when non-zero and as their own value. Strings read true only for YES, yes,
  // TRUE and 1. A string's double is its leading number after any spaces, e.g. "  -3e2x" gives
  // -300 and "abc" gives 0. Data and arrays read false and 0.
  const std::vector<Row> rows = {
      {"true", Value(true), true, 1},
      {"false", Value(false), false, 0},
      {"integer 2", Value(2), true, 2},
      {"integer 0", Value(0), false, 0},
      {"real -0.5", Value(-0.5), true, -0.5},
      {"real 0.0", Value(0.0), false, 0},
      {"string YES", Value("YES"), true, 0},
      {"string yes", Value("yes"), true, 0},
      {"string TRUE", Value("TRUE"), true, 0},
      {"string 1", Value("1"), true, 1},
      {"string NO", Value("NO"), false, 0},
      {"string no", Value("no"), false, 0},
      {"string false", Value("false"), false, 0},
      {"string 0", Value("0"), false, 0},
      {"string Tuesday", Value("Tuesday"), false, 0},
      {"string empty", Value(""), false, 0},
      {"string 2.5", Value("2.5"), false, 2.5},
      {"string .25", Value(".25"), false, 0.25},
      {"string  -3e2x", Value("  -3e2x"), false, -300},
      {"string abc", Value("abc"), false, 0},
      {"data", Value(platform::Data{1}), false, 0},
      {"array", Value(platform::Array{Value(true)}), false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row overwrites the same key, so each reading comes from that row's value alone.
    defaults.setObject("ContractKey", row.stored);
    EXPECT_EQ(defaults.boolForKey("ContractKey"), row.asBool);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("ContractKey"), row.asDouble);
  }

  defaults.removeObject("ContractKey");
  EXPECT_FALSE(defaults.objectForKey("ContractKey").has_value());
  // A null object removes the key too.
  defaults.setObject("ContractKey", Value(3));
  // Storing a null Value removes the key instead of keeping a null.
  defaults.setObject("ContractKey", Value());
  EXPECT_FALSE(defaults.objectForKey("ContractKey").has_value());
}

TEST_F(ContractTest, ObserversHearOwnAndAnotherProcesssChanges) {
  auto& defaults = platform().defaults;
  defaults.removeObject("ContractObserved");
  Heard heard;
  // kObserveNew makes each notification carry the new value that the assertions below read.
  defaults.addObserver(&heard, "ContractObserved", platform::kObserveNew, nullptr);

  defaults.setObject("ContractObserved", Value(4));
  // Notifications may arrive later, so the main queue runs until the first one is heard.
  ASSERT_TRUE(runMainUntil([&] { return heard.changes().size() == 1; }));
  EXPECT_EQ(heard.changes()[0].second, std::optional<Value>(Value(4)));

  // Heard without a synchronise: the system tells observers of another
  // process's write by itself.
  CONTRACT_PLAY(backend().writeDefaultFromOutside("ContractObserved", 7));
  // Waits until the last value heard is 7, not until a count is reached, so any notifications in
  // between don't matter.
  ASSERT_TRUE(runMainUntil([&] {
    auto changes = heard.changes();
    return !changes.empty() && changes.back().second == std::optional<Value>(Value(7));
  }));
  EXPECT_EQ(defaults.objectForKey("ContractObserved"), std::optional<Value>(Value(7)));

  defaults.removeObject("ContractObserved");
  ASSERT_TRUE(runMainUntil([&] { return heard.changes().back().second == Value(); }))
      << "a removal is heard as a null new value";
  // Every notification, whether from this process or the outside write, names the observed key.
  for (const auto& [key, value] : heard.changes()) EXPECT_EQ(key, "ContractObserved");
}

TEST_F(ContractTest, TheAnyApplicationDomainShowsOutsideWritesAfterASynchronise) {
  auto& preferences = platform().preferences;
  // The first synchronise settles the domain before the outside write, and the second one picks
  // that write up.
  preferences.synchronize();
  CONTRACT_PLAY(backend().writeGlobalFromOutside("org.tollwick.contract.probe", 3));
  preferences.synchronize();
  EXPECT_EQ(preferences.copyAppValue("org.tollwick.contract.probe"),
            std::optional<Value>(Value(3)));
  // A key nobody wrote reads as no value.
  EXPECT_FALSE(preferences.copyAppValue("org.tollwick.contract.absent").has_value());
}

}  // namespace
}  // namespace tollwick::contract
