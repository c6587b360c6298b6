#!/usr/bin/env python3
"""tools/include_graph.py: the dependency map of a folder of C++ sources
(by default platform/glide, without its public include/ folder and the
test-only tools/ folder).

Rooms: the files of one name stem (gl_queue.h and gl_queue.cpp are one room,
gl_screen.h with posix/gl_screen.cpp and win/gl_screen.cpp another).
Arrows: room A needs room B when a file of A includes a header of B, or when
a header of A declares a GL_* function or gl_* variable that a .cpp of B
defines (the declaration promises something another room keeps).
Floors: rooms that need nothing are on floor 0; every other room is one floor
above the highest room it needs (the rooms of one circle share a floor).
An arrow runs back up when it does not lead to a lower floor (it lies on a
circle), or when it leads from a folder into one above it in the stage order
(--stages, top first; folders not named there are left out of that test).

Prints the rooms by floor, the circles, the back arrows and a summary line:
  rooms R floors F arrows A back B circles C
--edges prints every arrow; --dot writes the map for Graphviz; --check
exits with status 1 when there is a circle or an arrow back up (a test runs
it on platform/glide).
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# A declaration at file scope: a line that starts in column 0 and names a
# GL_ function before "(" and ends its statement with ";" before any "{".
DECL_FN = re.compile(r'^(?!\s)(?!//)[^;{}()\n]*?\b(GL_\w+)\s*\(', re.M)
DECL_VAR = re.compile(r'^extern\s+[^;()]*?\b(gl_\w+)\s*;', re.M)
DEF_VAR = re.compile(r'^(?:extern\s+)?(?:const\s+)?[\w:<>]+\s+(gl_\w+)\s*(?:=[^;]*)?[;{]', re.M)


def strip_comments(text):
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    return re.sub(r'//[^\n]*', '', text)


def statement_after(text, pos):
    """The text from pos to the first ';' or '{' (whichever comes first)."""
    depth = 0
    for i in range(pos, len(text)):
        c = text[i]
        if c == '(':
            depth += 1
        elif c == ')':
            depth -= 1
        elif depth == 0 and c in ';{':
            return c
    return ''


def scan(root, skip):
    files = []
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        dirnames[:] = sorted(d for d in dirnames if os.path.normpath(os.path.join(rel, d)) not in skip)
        for f in sorted(filenames):
            if f.endswith(('.h', '.cpp')):
                files.append(os.path.normpath(os.path.join(rel, f)))
    return files


def room_of(path):
    return os.path.splitext(os.path.basename(path))[0]


def folder_of(paths):
    """A room's folder: the folder of its header, else of its first source."""
    heads = [p for p in paths if p.endswith('.h')]
    return os.path.dirname((heads or paths)[0])


def build(root, skip):
    files = scan(root, skip)
    rooms = {}
    for f in files:
        rooms.setdefault(room_of(f), []).append(f)
    header_room = {os.path.basename(f): room_of(f) for f in files if f.endswith('.h')}
    texts = {}
    for f in files:
        with open(os.path.join(root, f), encoding='utf-8') as fh:
            texts[f] = strip_comments(fh.read())
    edges = {}

    def add(a, b, why):
        if a != b:
            edges.setdefault((a, b), []).append(why)

    for f, text in texts.items():
        for inc in INCLUDE.findall(text):
            target = header_room.get(os.path.basename(inc))
            if target:
                add(room_of(f), target, 'includes ' + os.path.basename(inc))
    defined = {}
    for f, text in texts.items():
        for m in DECL_FN.finditer(text):
            if statement_after(text, m.end() - 1) == '{':
                defined.setdefault(m.group(1), set()).add(room_of(f))
        if f.endswith('.cpp'):
            for m in DEF_VAR.finditer(text):
                if not m.group(0).startswith('extern') or '=' in m.group(0):
                    defined.setdefault(m.group(1), set()).add(room_of(f))
    for f, text in texts.items():
        if not f.endswith('.h'):
            continue
        names = [m.group(1) for m in DECL_FN.finditer(text) if statement_after(text, m.end() - 1) == ';']
        names += DECL_VAR.findall(text)
        for name in names:
            for target in sorted(defined.get(name, ())):
                add(room_of(f), target, 'declares ' + name)
    return rooms, edges


def circles(rooms, edges):
    """Strongly connected components (Tarjan), as a room -> component map."""
    succ = {r: sorted(b for (a, b) in edges if a == r) for r in rooms}
    index, low, stack, on, comp = {}, {}, [], set(), {}
    counter = [0]
    sys.setrecursionlimit(10000)

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in succ[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            members = []
            while True:
                w = stack.pop()
                on.discard(w)
                members.append(w)
                if w == v:
                    break
            for w in members:
                comp[w] = tuple(sorted(members))

    for r in sorted(rooms):
        if r not in index:
            visit(r)
    return comp


def floors(rooms, edges, comp):
    comps = set(comp.values())
    need = {c: set() for c in comps}
    for (a, b) in edges:
        if comp[a] != comp[b]:
            need[comp[a]].add(comp[b])
    floor = {}

    def level(c):
        if c not in floor:
            floor[c] = 1 + max((level(d) for d in need[c]), default=-1)
        return floor[c]

    for c in comps:
        level(c)
    return {r: floor[comp[r]] for r in rooms}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('root', nargs='?', default=os.path.join(os.path.dirname(__file__), '..', 'platform', 'glide'))
    ap.add_argument('--skip', action='append', default=None, help='folders to leave out (default: include, tools)')
    ap.add_argument('--stages', default='api,board,draw,host,base', help='folders from the top stage down')
    ap.add_argument('--edges', action='store_true')
    ap.add_argument('--dot', metavar='FILE')
    ap.add_argument('--check', action='store_true', help='fail on a circle or an arrow back up')
    args = ap.parse_args()
    skip = set(args.skip if args.skip is not None else ['include', 'tools'])
    rooms, edges = build(args.root, skip)
    comp = circles(rooms, edges)
    floor = floors(rooms, edges, comp)
    stages = [s for s in args.stages.split(',') if s]
    stage = {}
    for r, paths in rooms.items():
        top = folder_of(paths).split(os.sep)[0]
        if top in stages:
            stage[r] = stages.index(top)

    back = []
    for (a, b), why in sorted(edges.items()):
        if floor[b] >= floor[a]:
            back.append((a, b, 'on a circle', why))
        elif a in stage and b in stage and stage[b] < stage[a]:
            back.append((a, b, 'up a stage', why))
    cycles = sorted({c for c in comp.values() if len(c) > 1})

    for f in range(max(floor.values(), default=-1), -1, -1):
        names = sorted(r for r in rooms if floor[r] == f)
        print('floor %2d: %s' % (f, ' '.join(os.path.join(folder_of(rooms[r]), r) if folder_of(rooms[r]) != '.' else r
                                            for r in names)))
    for c in cycles:
        print('circle: ' + ' '.join(c))
    for a, b, kind, why in back:
        print('back (%s): %s -> %s (%s)' % (kind, a, b, ', '.join(why)))
    if args.edges:
        for (a, b), why in sorted(edges.items()):
            print('arrow: %s -> %s (%s)' % (a, b, ', '.join(why)))
    if args.dot:
        with open(args.dot, 'w', encoding='utf-8') as out:
            out.write('digraph glide {\n')
            for (a, b) in sorted(edges):
                out.write('  "%s" -> "%s";\n' % (a, b))
            out.write('}\n')
    print('rooms %d floors %d arrows %d back %d circles %d' %
          (len(rooms), max(floor.values(), default=-1) + 1, len(edges), len(back), len(cycles)))
    if args.check and (back or cycles):
        sys.exit(1)


if __name__ == '__main__':
    main()
