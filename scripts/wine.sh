# Wine as the scripts, tests and benchmarks run it: source it. Defines functions and
# the set-up overrides; changes nothing else until a function is called.

# A new prefix's set-up would otherwise offer to download and install .NET and Gecko.
VELMARIS_WINE_OVERRIDES="mscoree,mshtml="
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-$VELMARIS_WINE_OVERRIDES}

# Registry values of the prefix in WINEPREFIX. VIEW (32 or 64) picks the registry view
# of a 64-bit prefix; without it, that of "wine reg" itself.
# wine_reg_value KEY NAME [VIEW]: the value as "TYPE DATA", or nothing
wine_reg_value() {
  timeout -k 2 30 wine reg query "$1" /v "$2" ${3:+/reg:$3} </dev/null 2>/dev/null | tr -d '\r' |
    awk -v n="$2" 'index($0, "    " n "    ") == 1 { sub("^    " n "    ", ""); sub("    ", " "); print; exit }'
}
# wine_reg_set KEY NAME TYPE DATA: sets the value, making the key when needed
wine_reg_set() { timeout -k 2 30 wine reg add "$1" /v "$2" /t "$3" /d "$4" /f </dev/null >/dev/null 2>&1; }
# wine_reg_key KEY: makes the key (empty) when it is missing
wine_reg_key() { timeout -k 2 30 wine reg add "$1" /f </dev/null >/dev/null 2>&1; }
# wine_reg_delete KEY [NAME]: removes the value NAME, or the whole key; succeeds when gone
wine_reg_delete() {
  timeout -k 2 30 wine reg delete "$1" ${2:+/v "$2"} /f </dev/null >/dev/null 2>&1
  true
}
# wine_reg_has_key KEY [VIEW]: succeeds when the key exists
wine_reg_has_key() { timeout -k 2 30 wine reg query "$1" ${2:+/reg:$2} </dev/null >/dev/null 2>&1; }
# wine_reg_export KEY FILE / wine_reg_import FILE: the key and all below it, to and from FILE
wine_reg_export() { timeout -k 2 30 wine reg export "$1" "Z:$2" /y </dev/null >/dev/null 2>&1; }
wine_reg_import() { timeout -k 2 30 wine reg import "Z:$1" </dev/null >/dev/null 2>&1; }
