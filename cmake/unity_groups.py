#!/usr/bin/env python3
"""Splits the sources of one target into unity batches in which no two
sources declare the same file-local name.

    unity_groups.py <prefix> <batch size> <source>...

Prints one line per source: "<group> <source>", the groups named
<prefix>_<n>. A file-local name is one a source keeps to itself: what it
declares at namespace scope inside an anonymous namespace or as static, the
macros it defines, and its constants (kName) in functions, which would
shadow another source's. Two sources that both declare such a name would clash
in one translation unit, so they go to different batches; sources stay in
their sorted order, each in the first batch with room and no clash.
"""
import os
import re
import sys

KEYWORDS = set("""if for while switch return sizeof alignof decltype operator
    static const constexpr constinit inline struct class enum union using
    namespace template typename auto void int bool double float char long
    unsigned signed short new delete true false nullptr public private
    protected virtual override final explicit noexcept typedef extern
    thread_local volatile mutable""".split())


def strip(src):
    src = re.sub(r'R"(\w*)\(.*?\)\1"', '""', src, flags=re.S)
    src = re.sub(r"//[^\n]*", "", src)
    src = re.sub(r"/\*.*?\*/", "", src, flags=re.S)
    src = re.sub(r'"(\\.|[^"\\\n])*"', '""', src)
    src = re.sub(r"'(\\.|[^'\\\n])*'", "''", src)
    return re.sub(r"^\s*#[^\n]*(\\\n[^\n]*)*", "", src, flags=re.M)


def declared_name(stmt):
    s = re.sub(r"\s+", " ", stmt).strip()
    if not s or s.startswith("using namespace") or s.startswith("static_assert"):
        return None
    # A using-declaration may be repeated: two sources that name the same
    # entity do not clash; it clashes with any other entity of that name.
    m = re.match(r"using ((?:\w+::)+(\w+))$", s)
    if m:
        return (m.group(2), m.group(1))
    s = re.sub(r"^template ?<.*?> ?", "", s)
    m = re.match(r"(?:static )?(?:struct|class|enum(?: class| struct)?|union) (\w+)", s)
    if m:
        return m.group(1)
    m = re.match(r"using (\w+) ?=", s)
    if m:
        return m.group(1)
    m = re.match(r"(?:static )?typedef .*?(\w+)\s*$", s)
    if m:
        return m.group(1)
    if re.match(r"[A-Z_][A-Z0-9_]*\s*\(", s):  # a macro's use, TEST(...) say
        return None
    head = re.split(r"[=(\[{]", s, maxsplit=1)[0].strip()
    m = re.search(r"(\w+)\s*$", head)
    if m and m.group(1) not in KEYWORDS and not m.group(1)[0].isdigit():
        return m.group(1)
    return None


def walk(src, visit):
    """Calls visit(statement, c, stack) with each statement that ends at a
    "{" or ";" c and what the braces around it opened; a "{" opens what
    visit returns there, and a "}" closes the last."""
    stack = []
    stmt = []
    for c in src:
        if c in "{;":
            opened = visit("".join(stmt), c, stack)
            if c == "{":
                stack.append(opened)
            stmt = []
        elif c == "}":
            if stack:
                stack.pop()
            stmt = []
        else:
            stmt.append(c)


def namespace_names(path):
    """Names a header declares at namespace scope, by qualified namespace."""
    src = strip(open(path, encoding="utf-8", errors="replace").read())
    found = {}

    def visit(stmt, c, stack):  # a namespace's name, or None for any other brace
        text = " ".join(stmt.split())
        m = re.fullmatch(r"(?:inline )?namespace ([\w:]+)", text) if c == "{" else None
        if m:
            return m.group(1)
        if all(k is not None for k in stack) and stack:
            name = declared_name(text)
            if isinstance(name, tuple):
                name = name[0]
            if name:
                found.setdefault("::".join(stack), set()).add(name)
        return None

    walk(src, visit)
    return found


def directives(path):
    """The project namespaces a source's using directives name."""
    raw = open(path, encoding="utf-8", errors="replace").read()
    return {n for n in re.findall(r"^\s*using namespace ([\w:]+)\s*;", raw, re.M)
            if not n.startswith("std")}


HEADERS = {}


def imported_names(namespaces, root):
    """What using directives for namespaces bring in: every name the
    project's headers declare in them (a later source of the batch may
    include a header the directive's own source does not)."""
    names = set()
    for namespace in namespaces:
        if namespace not in HEADERS:
            last = namespace.split("::")[-1]
            found = set()
            for top in ("src", "tests"):
                for folder, _, files in os.walk(os.path.join(root, top)):
                    for f in files:
                        if not f.endswith(".h"):
                            continue
                        path = os.path.join(folder, f)
                        if re.search(r"namespace [\w:]*\b" + last + r"\b",
                                     open(path, encoding="utf-8", errors="replace").read()):
                            for ns, declared in namespace_names(path).items():
                                if ns == namespace or ns.endswith("::" + namespace):
                                    found |= declared
            HEADERS[namespace] = found
        names |= HEADERS[namespace]
    return names


def local_names(path):
    raw = open(path, encoding="utf-8", errors="replace").read()
    names = {"#" + m.group(1): None for m in re.finditer(r"^\s*#\s*define\s+(\w+)", raw, re.M)}
    src = strip(raw)
    # Constants declared in functions (kName): with -Wshadow, one shadows
    # another source's file-local constant of the same name.
    for name in re.findall(r"\bconst(?:expr)?\s+[\w:<>, ]+?\s+(k[A-Z]\w*)\s*[=({\[]", src):
        names[name] = None
    # The enumerators of unscoped enums belong to the enclosing scope.
    for m in re.finditer(r"\benum(?!\s+(?:class|struct)\b)(?:\s+\w+)?(?:\s*:\s*[\w: ]+)?\s*\{([^}]*)\}", src):
        for name in re.findall(r"(?:^|,)\s*([A-Za-z_]\w*)", m.group(1)):
            names[name] = None

    def visit(stmt, c, stack):  # "anon", "ns" or "other" per open brace
        text = stmt.strip()
        at_namespace_scope = all(k != "other" for k in stack)
        if c == "{" and re.fullmatch(r"(inline\s+)?namespace", text):
            return "anon"
        if c == "{" and (re.fullmatch(r"(inline\s+)?namespace\s+[\w:]+", text)
                         or re.fullmatch(r'extern\s+""', text)):
            return "ns"
        if at_namespace_scope and ("anon" in stack or re.match(r"(template\s*<.*>\s*)?static\b", text, re.S)):
            name = declared_name(text)
            if isinstance(name, tuple):
                names.setdefault(name[0], name[1])
            elif name:
                names[name] = None
        return "other"

    walk(src, visit)
    return names


def used_names(path, declared, root):
    """The names a source uses unqualified and does not declare itself: one
    that another source of the batch declares file-locally would be found
    instead of, or beside, the one meant (from a header, or through a using
    directive)."""
    raw = open(path, encoding="utf-8", errors="replace").read()
    # The tests' own headers that it includes count as its text: what they
    # declare in functions may shadow another source's file-local name.
    for header in re.findall(r'^\s*#\s*include "([^"]+)"', raw, re.M):
        for candidate in (os.path.join(os.path.dirname(path), header),
                          os.path.join(root, "tests", header)):
            if candidate.startswith(os.path.join(root, "tests")) and os.path.isfile(candidate):
                raw += open(candidate, encoding="utf-8", errors="replace").read()
                break
    src = strip(raw)
    used = set(re.findall(r"(?<![\w.>:])(?<!->)([A-Za-z_]\w*)", src))
    used |= imported_names(directives(path), root)
    return used - set(declared)


def clash(group, names, used):
    """Whether a source's names (name -> what a using-declaration names, or
    None for a declaration of its own) and the names it uses clash with a
    batch's."""
    taken, taken_used = group[0], group[2]
    for name, target in names.items():
        if name in taken and (target is None or taken[name] != target):
            return True
        if name.lstrip("#") in taken_used:
            return True
    return any(name in taken or "#" + name in taken for name in used)


def main():
    prefix, size, sources = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    groups = []  # [names, count, used names]
    for source in sorted(sources):
        names = local_names(source)
        used = used_names(source, names, root)
        for index, group in enumerate(groups):
            if group[1] < size and not clash(group, names, used):
                break
        else:
            index = len(groups)
            groups.append([{}, 0, set()])
        groups[index][0].update(names)
        groups[index][1] += 1
        groups[index][2] |= used
        print(f"{prefix}_{index} {source}")


main()
