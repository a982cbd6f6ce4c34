#!/usr/bin/env bash
# Checks, without building anything, that SQL text lives only where statements
# have their home: the data module (app/udmKWS) and the database layer
# (platform/db). Every string literal of the program code is read, comments
# left out, and one that holds a statement's words is reported as file:line;
# the check fails when there is one.
#
# Left out: the tests, the benchmarks (their floors run bare statements on
# purpose) and app/schema.sql (the schema itself, read by app/BancoVazio).
#
# The import's staging module (import_validation/udmImportaReajuste) does NOT
# count with the data module: it holds the staging rows in memory and no
# statement, so it is checked like any other unit and a statement there would
# have to move to app/udmKWS too.
#
# A statement's words: SELECT and a column list, INSERT INTO, UPDATE a table
# (or anything followed by SET), DELETE FROM, FROM/JOIN/INTO a TB_ or TA_
# table, WHERE and a condition, ORDER BY, GROUP BY, PRAGMA, VACUUM, ALTER,
# CREATE or DROP of a table, index, view or trigger, BEGIN/COMMIT/ROLLBACK
# TRANSACTION and SAVEPOINT, in any case. A statement split over several
# literals is found by any of its pieces. Captions and messages ("Select a
# Date") hold none of these shapes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

fontes() {
    find platform grid controls app entry import_validation submission \
        \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -type f 2>/dev/null |
        grep -vE '^(app/udmKWS\.(cpp|h)|platform/db/)' | LC_ALL=C sort
}

mapfile -t arquivos < <(fontes)
[ "${#arquivos[@]}" -gt 0 ] || { echo "check_sql: no program code found" >&2; exit 1; }

LC_ALL=C awk '
    BEGIN {
        sql = "(^|[^A-Za-z0-9_])(" \
              "select[ \t]+(\\*|[0-9]|distinct|count|max|min|sum|avg|[a-z_][a-z0-9_.]*[ \t]*(,|$|[ \t]+as[ \t]|[ \t]+from([ \t]|$)))|insert[ \t]+into|" \
              "update[ \t]+t[ab]_|update[ \t]+[a-z_][a-z0-9_]*[ \t]+set([ \t]|$)|delete[ \t]+from|" \
              "(from|join|into)[ \t]+t[ab]_[a-z0-9_]+|" \
              "where[ \t]+(exists|not[ \t]|\\(?[a-z_][a-z0-9_.]*[ \t]*(=|<|>|!|is[ \t]|in[ \t(]|like[ \t]|between[ \t]))|" \
              "order[ \t]+by|group[ \t]+by|" \
              "pragma[ \t]|vacuum([^A-Za-z0-9_]|$)|alter[ \t]+table|" \
              "(create|drop)[ \t]+(table|index|unique[ \t]+index|view|trigger)|" \
              "(begin|commit|rollback)[ \t]+transaction|savepoint[ \t])"
        falhas = 0
    }
    FNR == 1 { emComentario = 0 }
    {
        linha = $0; n = length(linha); i = 1; nLiterais = 0
        while (i <= n) {
            c = substr(linha, i, 1); d = substr(linha, i, 2)
            if (emComentario) {
                if (d == "*/") { emComentario = 0; i += 2 } else i++
                continue
            }
            if (d == "//") break
            if (d == "/*") { emComentario = 1; i += 2; continue }
            if (c == "\x27") {            # a character literal: skip it
                i++
                while (i <= n && substr(linha, i, 1) != "\x27") i += (substr(linha, i, 1) == "\\") ? 2 : 1
                i++
                continue
            }
            if (c == "\"") {
                i++; texto = ""
                while (i <= n && substr(linha, i, 1) != "\"") {
                    if (substr(linha, i, 1) == "\\") { texto = texto substr(linha, i, 2); i += 2 }
                    else { texto = texto substr(linha, i, 1); i++ }
                }
                i++
                literais[++nLiterais] = texto
                continue
            }
            i++
        }
        # Each literal on its own, so that two neighbours never make a statement.
        for (k = 1; k <= nLiterais; k++) {
            if (tolower(literais[k]) ~ sql) {
                print FILENAME ":" FNR ": \"" literais[k] "\""
                falhas++
                break
            }
        }
    }
    END {
        if (falhas > 0) {
            print "check_sql: " falhas " line(s) of SQL outside app/udmKWS and platform/db" > "/dev/stderr"
            exit 1
        }
        print "check_sql: every statement lives in app/udmKWS or platform/db"
    }' "${arquivos[@]}"
