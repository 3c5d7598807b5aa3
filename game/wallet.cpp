/*
 * Keeps currency balances in the preference store and tells listeners about each write made
 * through the wallet. Add, Spend and SeedIfMissing all end in Store, which writes first and then
 * raises the event. Balances are read from the store on each call, so wallets over the same store
 * agree.
 */
#include "game/wallet.h"

#include <algorithm>
#include <limits>

#include "game/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"

namespace solvane {

const char* StoreKey(Currency currency) {
  return currency == Currency::Coins ? keys::kCoins : keys::kDiamonds;
}

std::optional<Currency> CurrencyNamed(std::string_view name) {
  if (name == "coins") return Currency::Coins;
  if (name == "diamonds") return Currency::Diamonds;
  return std::nullopt;
}

int AddSaturating(int balance, int amount) {
  int sum = 0;
  if (!__builtin_add_overflow(balance, amount, &sum)) return sum;
  // Only a positive amount can overflow upwards, so its sign picks the limit: the largest int plus
  // 1 stays the largest int.
  return amount > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

int SubtractSaturating(int balance, int amount) {
  int difference = 0;
  if (!__builtin_sub_overflow(balance, amount, &difference)) return difference;
  // The signs are reversed from addition, as subtracting a negative amount raises the balance.
  return amount < 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

BalanceChangedEvent::Id BalanceChangedEvent::Add(Handler handler) {
  const Id id = next_++;
  handlers_.emplace_back(id, std::move(handler));
  return id;
}

void BalanceChangedEvent::Remove(Id id) {
  std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

void BalanceChangedEvent::Raise(Currency currency, int balance) {
  // Iterates over a copy, so handlers may add or remove others during the round. One removed
  // meanwhile is skipped by the check below; one added waits for the next Raise.
  const auto round = handlers_;
  for (const auto& [id, handler] : round) {
    const bool present =
        std::any_of(handlers_.begin(), handlers_.end(), [id = id](const auto& h) { return h.first == id; });
    if (present && handler) handler(currency, balance);
  }
}

Wallet Wallet::Current() { return Wallet(*Engine::Current().prefs()); }

BalanceChangedEvent& Wallet::Changed() {
  // Each engine has its own, as it has its own store; a wallet used with no
  // engine (a tool, a test of the store alone) shares one.
  if (Engine* engine = Engine::CurrentOrNull()) return engine->Service<BalanceChangedEvent>();
  static BalanceChangedEvent withoutEngine;
  return withoutEngine;
}

int Wallet::Balance(Currency currency) const { return store_.GetInt(StoreKey(currency), 0); }

int Wallet::Add(Currency currency, int amount) {
  return Store(currency, AddSaturating(Balance(currency), amount));
}

int Wallet::Spend(Currency currency, int amount) {
  return Store(currency, SubtractSaturating(Balance(currency), amount));
}

bool Wallet::SeedIfMissing(Currency currency, int value) {
  // The test is for the key, not the value, so a stored balance of 0 is kept.
  if (store_.HasKey(StoreKey(currency))) return false;
  Store(currency, value);
  return true;
}

int Wallet::Store(Currency currency, int value) {
  // Written before the event, so a handler that reads the balance gets the new value.
  store_.SetInt(StoreKey(currency), value);
  Changed().Raise(currency, value);
  return value;
}

}  // namespace solvane
