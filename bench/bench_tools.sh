# Shared by the whole-process comparison scripts (sourced).

# Stops with a message unless each program exists: paths must be
# executable files, bare names must be on the PATH.
need_tools() {
    local tool
    for tool in "$@"; do
        if [[ "$tool" == */* ]]; then
            [[ -x "$tool" ]] || { echo "$tool not found (build the Release configuration first)" >&2; exit 1; }
        else
            command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
        fi
    done
}
