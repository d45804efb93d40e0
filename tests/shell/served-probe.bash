# The Windows end-to-end scripts' probe calls (sourced): one shell_probe.exe
# started with "serve" answers every call of a script run, so that a poll
# costs milliseconds instead of a Wine start (about a quarter second).
#
#   probe_serve EXE DIR    starts EXE serve, its FIFOs in a new folder in DIR
#                          (once the Wine prefix and its desktop are set up:
#                          a Wine process keeps the desktop it started on)
#   probe_call EXE ARGS... one command: prints its output, returns its exit
#                          code, as "wine EXE ARGS..." with stderr dropped
#   probe_quit             ends the server; the script runs it at exit
#
# The FIFOs are opened in the script's own shell, so calls from pipelines
# and command substitutions (subshells) reach the server too. Calls are one
# at a time: a script never runs two at once. Before probe_serve, for an
# argument that holds a TAB or a line break, and once the server has ended,
# a call starts its own Wine process, as before the server.

probe_pid='' probe_dir='' probe_in='' probe_out=''
# The longest one answer may take: reading a window's text waits for the
# program's thread, which a check holds for up to its exchange's bound
# (30 s) and a name lookup.
probe_time_limit=60

probe_serve() {
  # No folder (a step run without its setup): every call on its own.
  [ -d "$2" ] || return 0
  probe_quit
  probe_dir=$(mktemp -d "$2/probe.XXXXXX")
  mkfifo "$probe_dir/in" "$probe_dir/out"
  wine "$1" serve <"$probe_dir/in" >"$probe_dir/out" 2>"$probe_dir/stderr" &
  probe_pid=$!
  # The same order as the server's opens: each waits for the other end.
  exec {probe_in}>"$probe_dir/in" {probe_out}<"$probe_dir/out"
}

probe_quit() {
  [ -n "$probe_pid" ] || return 0
  exec {probe_in}>&- {probe_out}<&-
  # Ended by its id: the programs the script started in the background hold
  # copies of its input, so closing ours does not end that input.
  kill "$probe_pid" 2>/dev/null || true
  wait "$probe_pid" 2>/dev/null || true
  rm -rf "$probe_dir"
  probe_pid=''
}

probe_once() { wine "$@" 2>/dev/null; }

# Marks the server unusable for every later call, whichever shell makes it,
# and ends it: an answer cut short would otherwise be read as the next
# call's.
probe_give_up() {
  echo "probe: $1; each call now starts its own probe" >&2
  tail -n 5 "$probe_dir/stderr" >&2 2>/dev/null || true
  : >"$probe_dir/failed"
  kill "$probe_pid" 2>/dev/null || true
}

probe_call() {
  local word
  if [ -z "$probe_pid" ] || [ -e "$probe_dir/failed" ]; then
    probe_once "$@"
    return
  fi
  for word in "${@:2}"; do
    if [[ $word == *[$'\t\n']* ]]; then
      probe_once "$@"
      return
    fi
  done
  if ! kill -0 "$probe_pid" 2>/dev/null; then
    probe_give_up "the serving probe has ended"
    probe_once "$@"
    return
  fi
  # A write to a server that has just died, or of the answer to a reader
  # that has stopped reading (grep -q), must not kill the shell: ignored
  # here as Wine ignores it, in the script's own shell only for this call.
  local restore_pipe=:
  [ "$BASHPID" != "$$" ] || restore_pipe='trap - PIPE'
  trap '' PIPE
  local answer='' code='' status=0 IFS=$'\t'
  # One line: the words joined by TAB ("$*" joins by IFS's first character).
  local line="${*:2}"
  IFS=$' \t\n'
  printf '%s\n' "$line" >&"$probe_in" 2>/dev/null || status=$?
  # The whole answer is read before any of it is printed: a reader that
  # stops early must not leave its rest to the next call.
  if [ "$status" = 0 ]; then
    IFS= read -r -d $'\x1e' -t "$probe_time_limit" -u "$probe_out" answer || status=$?
  fi
  if [ "$status" = 0 ]; then
    IFS= read -r -t "$probe_time_limit" -u "$probe_out" code || status=$?
  fi
  if [ "$status" -gt 128 ]; then
    $restore_pipe
    probe_give_up "no answer to \"${*:2}\" within ${probe_time_limit}s"
    return 124
  fi
  if [ "$status" != 0 ] || [[ ! $code =~ ^[0-9]+$ ]]; then
    $restore_pipe
    probe_give_up "the serving probe ended while answering \"${*:2}\""
    probe_once "$@"
    return
  fi
  printf '%s' "$answer" 2>/dev/null || true
  $restore_pipe
  return "$code"
}
