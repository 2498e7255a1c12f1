#!/usr/bin/env python3
"""Extracts candidate table and column names from the SQL written in the
functional description documents of the system.

Usage:
  tools/schema_names.py DOC.md [DOC.md ...]            > db/schema/names-from-sql.txt
  tools/schema_names.py --unqualified DOC.md [...]     candidates without a qualifier

The first form prints one name a line, sorted: "TABLE" for every table of the
dealership system that is named, and "TABLE.COLUMN" for every column that is
reached through the table itself or through an alias declared for it in the
same section ("FAT_MOVIMENTO_CAPA FMC ... FMC.STATUS").  It also reads the
"TABLE (COL, COL by COL)" form used in prose.  It is deliberately strict: the
list is what the schema is checked against.

It also reads columns described in prose: in a line that names one table and speaks of its
columns ("`GER_USUARIO` columns used here: `USUARIO` ..."), the back-quoted upper-case names
after the table; when such a line ends with ":", the first cells of the table rows below it; and
the key columns of table rows "| dataset | TABLE | KEY, KEY | ...".

The second form prints, per table, the upper-case words of statements that
name exactly one table (e.g. "select NOME from FAT_CLIENTE where CLIENTE =");
those are noisy and are reviewed by hand when the schema files are edited.
"""
import re
import sys
from collections import defaultdict

PREFIXES = ("MCC|GER|FAT|VEI|OFI|PEC|CAC|FIN|COT|CTB|GMA|NIS|FOR|REN|EIS|MET|CUM|FCA")
TABLE_RE = re.compile(r"(?<![A-Za-z0-9_$.])((?:%s)_[A-Za-z0-9_]*[A-Za-z0-9])(?![A-Za-z0-9_(])" % PREFIXES,
                      re.IGNORECASE)
QUAL_RE = re.compile(r"(?<![A-Za-z0-9_$.])([A-Za-z][A-Za-z0-9_]*)(?:\s?\.\s?|`\.`)([A-Za-z_][A-Za-z0-9_]*)(?![A-Za-z0-9_(])")
BACKQUOTED_RE = re.compile(r"`([A-Z][A-Z0-9_]*[A-Z0-9])`")
WORD_RE = re.compile(r"(?<![A-Za-z0-9_$.])([A-Z][A-Z0-9_]*[A-Z0-9])(?![A-Za-z0-9_])")

SQL_WORDS = set("""
SELECT FROM WHERE AND OR NOT NULL IS IN AS ON JOIN INNER LEFT RIGHT OUTER FULL CROSS
ORDER GROUP BY HAVING UNION ALL DISTINCT INSERT INTO VALUES UPDATE SET DELETE CASE WHEN
THEN ELSE END BETWEEN LIKE EXISTS ASC DESC NVL NVL2 DECODE COALESCE SUM COUNT MAX MIN
AVG CAST TO_DATE TO_CHAR TO_NUMBER TRUNC ROUND SUBSTR INSTR LPAD RPAD UPPER LOWER TRIM
LTRIM RTRIM REPLACE SYSDATE DUAL ROWNUM LEVEL CONNECT PRIOR START WITH VARCHAR VARCHAR2
NUMERIC NUMBER INTEGER DATE CHAR FOR NOWAIT ADD_MONTHS LAST_DAY EXTRACT YEAR MONTH DAY
ABS MOD SIGN CEIL FLOOR GREATEST LEAST LISTAGG WITHIN OVER PARTITION ROW_NUMBER TOP
CONVERT ISNULL GETDATE DATETIME TABLE INDEX VIEW COMMIT ROLLBACK HH24 MI SS DD MM YYYY
RRRR NOT_EXISTS ANY SOME MINUS INTERSECT OFFSET FETCH FIRST NEXT ROWS ONLY
ORACLE SQLSERVER INTERBASE DATASNAP CLIENTSERVER SQL API CPF CNPJ OK
""".split())

# Words that follow a table name in prose and are not aliases.
NOT_ALIAS = set("""
where on and or set values inner left right join order group by from select union
with of the to in is for as a an at it its be was are has have holds hold row rows
table tables column columns joined join key keys when then else than that this these
those which whose by each every one two per plus not no nor but also only into
""".split())


def sections(text):
    """Splits a document into its top-level sections (lines starting '# ')."""
    parts, cur = [], []
    for line in text.splitlines():
        if line.startswith("# ") and cur:
            parts.append(cur)
            cur = []
        cur.append(line)
    if cur:
        parts.append(cur)
    return parts


def find_aliases(lines):
    """Alias -> table, per line index, for one section."""
    qualifiers = set()
    for line in lines:
        for m in QUAL_RE.finditer(line):
            qualifiers.add(m.group(1).upper())
    per_line = []
    for line in lines:
        amap = {}
        for m in TABLE_RE.finditer(line):
            rest = line[m.end():]
            a = re.match(r"\s+(?:AS\s+)?([A-Za-z][A-Za-z0-9_]{0,11})\b(?!\s*\.)", rest, re.IGNORECASE)
            if not a:
                continue
            alias = a.group(1)
            if alias.lower() in NOT_ALIAS or TABLE_RE.fullmatch(alias):
                continue
            if alias.upper() not in qualifiers:
                continue
            amap[alias.upper()] = m.group(1).upper()
        per_line.append(amap)
    return per_line


def resolve(alias, idx, per_line):
    if alias in per_line[idx]:
        return per_line[idx][alias]
    # nearest declaration before the line, then after it
    for d in range(1, len(per_line)):
        for j in (idx - d, idx + d):
            if 0 <= j < len(per_line) and alias in per_line[j]:
                return per_line[j][alias]
    return None


def described(lines):
    """Columns described in prose for one table (see the module text)."""
    out = set()
    current = None
    for line in lines:
        if line.startswith("|"):
            # "| dataset | TABLE | KEY, KEY | ..." rows of the change-logged dataset tables
            cells = [c.strip().strip("`") for c in line.split("|")]
            for i in range(len(cells) - 1):
                if TABLE_RE.fullmatch(cells[i]) and re.fullmatch(r"[A-Z][A-Z0-9_]*(\s*,\s*[A-Z][A-Z0-9_]*)*", cells[i + 1]):
                    for w in re.split(r"\s*,\s*", cells[i + 1]):
                        out.add(cells[i].upper() + "." + w)
        if line.startswith("|") and current:
            cells = line.split("|")
            if len(cells) > 2:
                for w in BACKQUOTED_RE.findall(cells[1]):
                    out.add(current + "." + w)
                m = re.match(r"\s*([A-Z][A-Z0-9_]+)\s*$", cells[1])
                if m:
                    out.add(current + "." + m.group(1))
            continue
        current = None
        tables = {m.group(1).upper() for m in TABLE_RE.finditer(line)}
        if len(tables) == 1 and re.search(r"\b(columns?|column by column|one row per)\b", line):
            (table,) = tables
            after = line[line.upper().find(table) + len(table):]
            for w in BACKQUOTED_RE.findall(after):
                if not TABLE_RE.fullmatch(w):
                    out.add(table + "." + w)
            if line.rstrip().endswith(":"):
                current = table
    return out


def extract(paths, unqualified=False):
    names = set()
    loose = defaultdict(set)
    for path in paths:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for sec in sections(text):
            per_line = find_aliases(sec)
            names.update(described(sec))
            for i, line in enumerate(sec):
                tables = {m.group(1).upper() for m in TABLE_RE.finditer(line)}
                names.update(tables)
                for m in QUAL_RE.finditer(line):
                    q, col = m.group(1).upper(), m.group(2).upper()
                    if col in SQL_WORDS or not re.search(r"[A-Z]", col):
                        continue
                    if not re.fullmatch(r"[A-Z_][A-Z0-9_$#]*", col):
                        continue
                    table = q if TABLE_RE.fullmatch(q) else resolve(q, i, per_line)
                    if table:
                        names.add(table)
                        names.add(table + "." + col)
                # "TABLE (COL, COL by COL)", also with the names in backticks
                for m in re.finditer(TABLE_RE.pattern + r"`?\s*\(([A-Z0-9_ ,`]+(?: by [A-Z0-9_ ,`]+)?)\)",
                                     line, re.IGNORECASE):
                    table = m.group(1).upper()
                    for w in WORD_RE.findall(m.group(2)):
                        if w not in SQL_WORDS:
                            names.add(table + "." + w)
                if unqualified and len(tables) == 1 and re.search(
                        r"\b(select|update|insert|delete)\b", line, re.IGNORECASE):
                    (table,) = tables
                    for w in WORD_RE.findall(line):
                        if w not in SQL_WORDS and w != table and not TABLE_RE.fullmatch(w):
                            loose[table].add(w)
    return names, loose


def main(argv):
    unq = "--unqualified" in argv
    paths = [a for a in argv if not a.startswith("--")]
    names, loose = extract(paths, unq)
    if unq:
        for t in sorted(loose):
            print(t + ": " + " ".join(sorted(loose[t])))
    else:
        for n in sorted(names):
            print(n)


if __name__ == "__main__":
    main(sys.argv[1:])
