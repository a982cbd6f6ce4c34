#!/usr/bin/env bash
# Checks that every #include follows the layers, without building anything:
#
#   platform                              nothing of ours outside platform
#   grid, controls                        platform
#   app (the library, not app/shell)      platform, grid, controls
#   entry, import_validation, submission  app and below, never one another
#   app/shell (the composition root)      everything
#
# and that the database engine's header is included only inside platform/db
# (its tests and the benchmarks, which measure floors on the bare engine,
# excepted). Prints file:line for every include that breaks a rule and fails
# when there is one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# Every #include of the tree as file:line:text, one grep over all of it.
includes() {
    grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.cc' \
        '^[[:space:]]*#[[:space:]]*include' "$@" 2>/dev/null || true
}

includes platform grid controls app entry import_validation submission tests bench | awk '
    # The layer of a path of ours; empty for anything else (Qt, the system, a
    # file beside the includer).
    function layer(path) {
        if (path ~ /^app\/shell\//) return "shell"
        if (path ~ /^(platform|grid|controls|app|entry|import_validation|submission)\//) {
            sub(/\/.*/, "", path)
            return path
        }
        return ""
    }
    BEGIN {
        # The layers each layer may include, itself among them.
        ok["platform"] = " platform "
        ok["grid"] = " grid platform "
        ok["controls"] = " controls platform "
        ok["app"] = " app grid controls platform "
        ok["entry"] = " entry app grid controls platform "
        ok["import_validation"] = " import_validation app grid controls platform "
        ok["submission"] = " submission app grid controls platform "
        ok["shell"] = " shell entry import_validation submission app grid controls platform "
        falhas = 0
    }
    {
        file = $0; sub(/:.*/, "", file)
        rest = substr($0, length(file) + 2)
        line = rest; sub(/:.*/, "", line)
        text = substr(rest, length(line) + 2)

        # The engine header: platform/db, its tests and the benchmarks only.
        if (text ~ /include[[:space:]]*[<"][^>"]*(sqlite3|sqlcipher)/ &&
            file !~ /^(platform\/db|tests\/platform\/db|bench)\//) {
            print file ":" line ": the database engine'"'"'s header is included outside platform/db"
            falhas++
        }

        from = layer(file)
        if (from == "" || text !~ /include[[:space:]]*"/) next
        target = text; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
        to = layer(target)
        if (to != "" && index(ok[from], " " to " ") == 0) {
            print file ":" line ": " from " may not include " target
            falhas++
        }
    }
    END {
        if (falhas > 0) {
            print "check_layers: " falhas " include(s) against the layers" > "/dev/stderr"
            exit 1
        }
        print "check_layers: every include follows the layers"
    }'
