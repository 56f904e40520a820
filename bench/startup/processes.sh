# Wine's processes of a program, found by the path Wine puts first on their command line
# (Z:\...\NAME for a 64-bit program, the Unix path for a 32-bit one), so neither the
# launchers (wine, timeout) nor a script whose own arguments name the program are taken
# for it. A 64-bit program's launcher is not even its parent: start.exe runs it.
#
#   windows_processes NAME   the pids, one a line (none: status 1)
#   none_left NAME           true once no such process is left
windows_processes() {
    local name=${1//./\\.}
    pgrep -f -- "^([A-Za-z]:\\\\|/)([^ ]*[\\\\/])?$name( |\$)"
}
none_left() { ! windows_processes "$1" >/dev/null; }
