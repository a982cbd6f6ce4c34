#!/usr/bin/env bash
# Checks that every #include follows the layers, without building anything:
#
#   platform                              nothing of ours outside platform
#   grid, controls                        platform
#   app (the library, not app/shell)      platform, grid, controls
#   entry, import_validation, submission  app and below, never one another
#   app/shell (the composition root)      everything
#
# that the database engine's header is included only inside platform/db (its
# tests and the benchmarks, which measure floors on the bare engine,
# excepted), and that platform/db's internal header (the connection's raw
# handle and statements) is included by no one else either. Includes are read
# as the compiler finds them: with quotes or angle brackets, beside the
# includer or from the tree's root, with "." and ".." resolved. Prints
# file:line for every include that breaks a rule and fails when there is one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# Every #include of the tree as file:line:text, one grep over all of it.
includes() {
    grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.cc' \
        '^[[:space:]]*#[[:space:]]*include' "$@" 2>/dev/null || true
}

includes platform grid controls app entry import_validation submission tests bench | awk '
    # "a/./b/../c" as "a/c"; a path that climbs above the root keeps its
    # leading ".." and so belongs to no layer.
    function normal(path,    n, parts, out, k, i) {
        n = split(path, parts, "/")
        k = 0
        for (i = 1; i <= n; i++) {
            if (parts[i] == "" || parts[i] == ".") continue
            if (parts[i] == ".." && k > 0 && out[k] != "..") { k--; continue }
            out[++k] = parts[i]
        }
        path = ""
        for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
        return path
    }
    # The layer of a path of ours; empty for anything else (Qt, the system).
    function layer(path) {
        if (path ~ /^app\/shell\//) return "shell"
        if (path ~ /^(platform|grid|controls|app|entry|import_validation|submission)\//) {
            sub(/\/.*/, "", path)
            return path
        }
        return ""
    }
    function falha(file, line, texto) {
        print file ":" line ": " texto
        falhas++
    }
    # A file that can be read.
    function exists(path,    r, dummy) {
        r = (getline dummy < path)
        close(path)
        return r >= 0
    }
    # One include, its target resolved from the root.
    function confere(file, line, target,    from, to) {
        if (target ~ /^platform\/db\/ConexaoInterna\.h$/ && file !~ /^(platform\/db|tests\/platform\/db|bench)\//)
            falha(file, line, "platform/db'"'"'s internal header is included outside platform/db")
        from = layer(file)
        to = layer(target)
        if (from != "" && to != "" && index(ok[from], " " to " ") == 0)
            falha(file, line, from " may not include " target)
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
            file !~ /^(platform\/db|tests\/platform\/db|bench)\//)
            falha(file, line, "the database engine'"'"'s header is included outside platform/db")

        if (!match(text, /include[[:space:]]*[<"][^>"]+[>"]/)) next
        target = substr(text, RSTART, RLENGTH)
        quoted = target ~ /"$/
        sub(/^include[[:space:]]*[<"]/, "", target)
        sub(/[>"]$/, "", target)
        # A quoted name is looked for beside its includer first.
        dir = file; sub(/\/[^\/]*$/, "", dir)
        if (quoted && exists(dir "/" target))
            target = dir "/" target
        confere(file, line, normal(target))
    }
    END {
        if (falhas > 0) {
            print "check_layers: " falhas " include(s) against the layers" > "/dev/stderr"
            exit 1
        }
        print "check_layers: every include follows the layers"
    }'
