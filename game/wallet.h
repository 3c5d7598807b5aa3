#pragma once
// The player's two balances. They live in the preference store as 32-bit ints;
// every change goes through here, so none wraps: a sum past the int limits
// stops at the limit. Balances below zero stay possible (the single-app
// purchase may take more than there is), the store has no lower bound.
//
// Each change is announced once on Changed(), which the balance labels listen
// to, so a label shows what the store holds whoever paid.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace solvane {

class Prefs;

enum class Currency { Coins, Diamonds };

// The store key of a balance: "Coins" or "Diamonds".
const char* StoreKey(Currency currency);
// The currency of the lower-case names UpdateCurrency takes ("coins",
// "diamonds"); empty for anything else.
std::optional<Currency> CurrencyNamed(std::string_view name);

int AddSaturating(int balance, int amount);
int SubtractSaturating(int balance, int amount);

// Listeners of balance changes, called on the main thread in the order they
// were added; one removed by an earlier listener of the same round is skipped.
class BalanceChangedEvent {
 public:
  using Handler = std::function<void(Currency, int balance)>;
  using Id = uint64_t;

  Id Add(Handler handler);
  void Remove(Id id);
  size_t size() const { return handlers_.size(); }
  void Raise(Currency currency, int balance);

 private:
  std::vector<std::pair<Id, Handler>> handlers_;
  Id next_ = 1;
};

class Wallet {
 public:
  explicit Wallet(Prefs& store) : store_(store) {}
  // The wallet of the running engine's store.
  static Wallet Current();

  int Balance(Currency currency) const;
  // Adds `amount` (a negative one takes off); returns the new balance.
  int Add(Currency currency, int amount);
  // Takes `amount` off; returns the new balance.
  int Spend(Currency currency, int amount);
  // First-run seeding: stores `value` only when the store holds no balance of
  // that currency. True when it did.
  bool SeedIfMissing(Currency currency, int value);
  // Puts back a balance read before a change that could not be saved (an
  // undone purchase); returns it.
  int Restore(Currency currency, int balance) { return Store(currency, balance); }

  // The running engine's event (the engine owns it, as it owns the store).
  static BalanceChangedEvent& Changed();

 private:
  int Store(Currency currency, int value);
  Prefs& store_;
};

}  // namespace solvane
