# The data folder a store visit starts from (sourced by store_visit_test.sh and
# wallet_kill_test.sh; make_store_visit.py writes the same): a returning player
# on level 3 with 2000 coins and 100 waiting on the counter from the last visit.
fresh() {
  rm -rf "$1" && mkdir -p "$1"
  echo '{"ints": {"Coins": 2000, "IsRated": 1, "LevelNo": 2, "PP": 1, "VisibleLevelId": 2}}' \
    > "$1/settings.json"
  echo '{"MoneyOnTable":100}' > "$1/CashCounter.txt"
}
