#!/usr/bin/env python3
"""Holds the source folders' layering and fails on any include against it.

Each folder of source/ has one role and may include only the folders listed for it, all of them lower
down; the framework's GUI modules are reached only from the editor side. A project header is always
included by its path from source/ ("dsp/MeterBank.h"), so every include names the folder it comes from.
No two files may include each other, directly or through others (a file and its header count as one).

Usage: layers.py SOURCE_DIR [DEVELOPERS_MD]  checks the tree (and that DEVELOPERS_MD shows the table)
       layers.py --table                    prints the table as DEVELOPERS.md shows it
"""
import pathlib
import re
import sys

# folder: (role, folders it may include, whether it may include the framework's GUI modules)
LAYERS = {
    "model": ("the facts: parameter table and conversions, settings record, filter types, preamp rows, "
              "screen size", [], False),
    "input": ("readers of untrusted text: numbers, documents, saved states", [], False),
    "platform": ("services with no screen: crash log, application-data folder, settings store, update "
                 "check, the maker's site", ["input", "model"], False),
    "dsp": ("signal processing: biquad design and stages, pipeline, chain runner, meters, FFT, preamp, "
            "analyzer feed", ["model"], False),
    "engine": ("one session's EQEngine", ["dsp", "model"], False),
    "plugin": ("the processor, its parameters, saved state, engine ownership, parameter edits",
               ["engine", "dsp", "input", "platform", "model"], False),
    "widgets": ("small controls and helpers any screen uses", ["model"], True),
    "display": ("the EQ curve, its grid, the analyzer's drawing", ["widgets", "engine", "dsp", "model"],
                True),
    "screens": ("the overlays on their Overlay base", ["widgets", "platform", "input", "model"], True),
    "editor": ("the editor window, the main screen, the knob panel",
               ["display", "screens", "widgets", "plugin", "engine", "dsp", "input", "platform", "model"],
               True),
    "standalone": ("the stand-alone app's application class", ["plugin", "platform", "model"], True),
    "vst3": ("the framework's VST3 client, compiled from a patched copy", ["input"], True),
    "windowing": ("the framework's windowing in the plug-in, compiled from a patched copy", [], True),
    "lv2": ("our LV2 plug-in and its user interface: ports in real units, the bundle's description",
            ["plugin", "input", "model"], True),
}

GUI_MODULES = ("juce_gui_basics", "juce_gui_extra", "juce_graphics", "juce_opengl", "juce_audio_utils",
               "juce_audio_plugin_client")
GENERATED = {"BinaryData.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def table_markdown():
    rows = ["| folder | role | may include |", "|---|---|---|"]
    for folder, (role, allowed, gui) in LAYERS.items():
        reach = ", ".join(f"`{name}`" for name in allowed) or "nothing of ours"
        if gui:
            reach += "; the framework's GUI"
        rows.append(f"| `source/{folder}` | {role} | {reach} |")
    return "\n".join(rows)


def table_faults():
    """The table itself must point down: a folder may include only folders listed before it."""
    order = list(LAYERS)
    return [f"table: {folder} may include {name}, which is not below it"
            for folder, (_, allowed, _) in LAYERS.items() for name in allowed
            if name not in LAYERS or order.index(name) >= order.index(folder)]


def scan(source):
    """Every file's includes of project headers, and the faults found on the way."""
    edges, faults = {}, []
    for path in sorted(source.rglob("*")):
        if path.suffix not in (".h", ".cpp") or path.parent == source:
            continue
        folder = path.parent.relative_to(source).parts[0]
        here = path.relative_to(source).as_posix()
        if folder not in LAYERS:
            faults.append(f"{here}: folder {folder} is not in the layering table")
            continue
        _, allowed, gui = LAYERS[folder]
        edges[here] = []
        for kind, name in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if kind == "<":
                if not gui and name.split("/")[0] in GUI_MODULES:
                    faults.append(f"{here}: includes the framework's GUI ({name})")
                continue
            if name in GENERATED:
                continue
            target = name.split("/")[0]
            if not (source / name).is_file() or target not in LAYERS:
                faults.append(f"{here}: includes {name}, not a header by its path from source/")
            elif target != folder and target not in allowed:
                faults.append(f"{here}: {folder} may not include {name}")
            else:
                edges[here].append(name)
    return edges, faults


def loops(edges):
    """Include loops between units (a file and its header being one unit)."""
    unit = lambda name: name.rsplit(".", 1)[0]
    graph = {}
    for name, targets in edges.items():
        graph.setdefault(unit(name), set()).update(unit(t) for t in targets if unit(t) != unit(name))
    found, state = [], {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                found.append(" -> ".join(trail[trail.index(nxt):] + [nxt]))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])
    return [f"include loop: {loop}" for loop in found]


def main(args):
    if args == ["--table"]:
        print(table_markdown())
        return 0
    source = pathlib.Path(args[0])
    edges, faults = scan(source)
    faults += table_faults() + loops(edges)
    if len(args) > 1 and table_markdown() not in pathlib.Path(args[1]).read_text(encoding="utf-8"):
        faults.append(f"{args[1]} does not show the layering table as `layers.py --table` prints it")
    for fault in faults:
        print(fault)
    print(f"{len(edges)} files, {sum(map(len, edges.values()))} includes of our own: "
          f"{len(faults)} against the layering")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
