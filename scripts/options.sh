# Option helpers for the scripts, which parse all their options before they
# build or start anything. Sourced, not run.

# Prints a script's usage: its header comment, from the second line to the
# first line that is no comment, without the "# ".
script_usage() {
  awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$1"
}

# Refuses the run before anything happened: the reason, where to read more,
# exit status 2.
refuse() {
  local script=$1
  shift
  echo "$script: $*" >&2
  echo "$script: nothing was built or started; see $script --help" >&2
  exit 2
}

# option_value SCRIPT OPTION COUNT: refuses when OPTION has no value behind it
# (COUNT is the number of words left, the option included).
option_value() {
  [ "$3" -ge 2 ] || refuse "$1" "$2 needs a value"
}

# require_int SCRIPT OPTION VALUE MIN MAX: refuses unless VALUE is a whole
# number from MIN to MAX; sets REPLY to it in plain decimal ("08" gives 8).
require_int() {
  local script=$1 option=$2 value=$3 min=$4 max=$5
  if [[ $value =~ ^-?[0-9]{1,9}$ ]]; then
    local number=$((10#${value#-}))
    [[ $value == -* ]] && number=$((-number))
    REPLY=$number
    if ((number >= min && number <= max)); then return 0; fi
  fi
  refuse "$script" "$option wants a whole number from $min to $max, not \"$value\""
}
