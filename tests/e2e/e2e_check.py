#!/usr/bin/env python3
"""Fixture banks, expected answers and the checks of the end-to-end run (run_e2e.sh).

    e2e_check.py fixture DATA_DIR
        write the small GBK banks (201 and make) into DATA_DIR
    e2e_check.py answers BANK [--added Q A] KIND...
        print the answers to type, one a line, for the questions the drill will show
    e2e_check.py record FILE BANK [--added Q A] KIND...
        check a saved training record byte for byte (the seconds digits by pattern)
BANK is a fixture bank's name, or "review JOB_DIR": the questions last answered wrong in
the records of JOB_DIR, newest first, with their answers from the fixture banks (201, then
make with the row --added).
    e2e_check.py bank DATA_DIR Q A
        check data/make.tm and make.da: the fixture rows plus the row Q, A
    e2e_check.py records JOB_DIR
        write earlier records into JOB_DIR, so the progress chart has a course to show
    e2e_check.py pupils JOB_DIR
        make the pupil folders ann/ and bob/ in JOB_DIR, each with an earlier record whose
        wrong answers are that pupil's alone
    e2e_check.py table FILE ROWS
        check an exported class table: byte-order mark, header row, CR LF, ROWS record rows
    e2e_check.py screen SHOT LEFT TOP NAME
        check pixels of a root-window screenshot; LEFT, TOP = the window's origin;
        NAME is welcome, training, record, query or chart
    e2e_check.py point CONTROL [centre|arrow]
        print "X Y", the point of a control relative to the window's origin, from the
        forms in app/forms: its centre, or its drop-down arrow (8 pixels in from the right)
    e2e_check.py size CONTROL
        print "WIDTH HEIGHT" of a control, from the forms

KIND is how one answer is typed: right (the bank's answer), wrong (the answer plus one)
or padded (the right answer with ".0" added, which the record shows without it).
Every check prints a PASS or FAIL line; the exit status is the number of failures.
"""

import re
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

# The fixture banks: (question, answer) rows. Answers are whole numbers.
BANKS = {
    "201": [("7+8=", "15"), ("13-6=", "7"), ("9+9=", "18"), ("20-11=", "9"),
            ("6+5=", "11"), ("14-9=", "5"), ("8+7=", "15")],
    "make": [("3\u00d74=", "12"), ("15\u00f73=", "5")],
}

failures = 0
prefix = ""


def report(ok, name, detail=""):
    global failures
    print(("PASS: " if ok else "FAIL: ") + prefix + name + (f" ({detail})" if detail and not ok else ""))
    if not ok:
        failures += 1
    return ok


def gbk(text):
    return text.encode("gbk")


def write_rows(path, rows):
    with open(path, "wb") as f:
        f.write(b"".join(gbk(r) + b"\r\n" for r in rows))


# --------------------------------------------------------------------------
# Which questions a drill shows


# The generator's start: 0 in every run, a competition's seed in its drills.
SEED = 0


class Generator:
    """state := state * 134775813 + 1 (mod 2^32), starting at 0; random(k) = (k * state) >> 32."""

    def __init__(self):
        self.state = SEED

    def random(self, k):
        self.state = (self.state * 134775813 + 1) & 0xFFFFFFFF
        return (k * self.state) >> 32


def shown_rows(rows, count):
    """The rows the drill shows for its `count` answers: every step (the start press and each
    answer) draws the sound first, then the question."""
    gen = Generator()
    shown = []
    for _ in range(count):
        gen.random(2)
        shown.append(rows[gen.random(len(rows))])
    return shown


def planned_steps(rows, kinds):
    """(question, typed answer, answer as recorded, right) for each kind."""
    steps = []
    for (question, answer), kind in zip(shown_rows(rows, len(kinds)), kinds):
        if kind == "right":
            steps.append((question, answer, answer, True))
        elif kind == "wrong":
            wrong = str(int(answer) + 1)
            steps.append((question, wrong, wrong, False))
        elif kind == "padded":
            steps.append((question, answer + ".0", answer, True))
        else:
            raise SystemExit(f"unknown answer kind {kind!r}")
    return steps


RECORD_NAME = re.compile(r"(\d+)-(\d+)-(\d+)-第(\d+)次\.xl")
RECORD_LINE = re.compile(r"第(\d+)题    (.*=)(.*)    ([√×])")


def review_rows(job_dir, bank_rows):
    """The review set the program builds from the records in job_dir: the questions whose
    latest answer is wrong, the newest record first, then line order, each once. The fixture's
    questions end in "=" and its answers are whole numbers, so a line splits at its last "="."""
    records = []
    for path in Path(job_dir).iterdir():
        m = RECORD_NAME.fullmatch(path.name)
        if m and path.is_file():
            records.append((tuple(int(g) for g in m.groups()), path))
    lines = []  # per record, oldest first: (question, wrong) in line order
    for _key, path in sorted(records):
        steps = []
        for raw in path.read_bytes().split(b"\r\n"):
            m = RECORD_LINE.fullmatch(raw.decode("gbk", errors="replace"))
            if m and m.group(1) != "0":
                steps.append((m.group(2), m.group(4) == "×"))
        lines.append(steps)
    latest = {}
    for steps in lines:
        for question, wrong in steps:
            latest[question] = wrong
    answers = {}
    for question, answer in bank_rows:
        answers.setdefault(question, answer)
    chosen = []
    for steps in reversed(lines):
        for question, _wrong in steps:
            if latest[question] and question not in chosen:
                chosen.append(question)
    return [(q, answers[q]) for q in chosen]


def bank_and_kinds(args):
    review_dir = None
    if args[0] == "review":
        review_dir = args[1]
        rows = BANKS["201"] + BANKS["make"]
        args = args[2:]
    else:
        rows = list(BANKS[args[0]])
        args = args[1:]
    if args[:1] == ["--added"]:
        rows.append((args[1], args[2]))
        args = args[3:]
    if review_dir is not None:
        rows = review_rows(review_dir, rows)
        if not rows:
            raise SystemExit(f"no questions to review in {review_dir}")
    return rows, args


# --------------------------------------------------------------------------
# Files


def check_record(path, rows, kinds):
    steps = planned_steps(rows, kinds)
    expected = []
    for number, (question, _typed, recorded, right) in enumerate(steps, start=1):
        line = f"第{number}题    {question}{recorded}    {'√' if right else '×'}"
        expected.append(re.escape(gbk(line)))
    correct = sum(1 for s in steps if s[3])
    expected.append(re.escape(gbk(f"训练题数为：{len(steps)}道")))
    expected.append(re.escape(gbk("完成时间为：")) + rb"[1-9][0-9]*" + re.escape(gbk("秒")))
    expected.append(re.escape(gbk(f"正确题数为：{correct}道")))
    pattern = b"".join(e + rb"\r\n" for e in expected)
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        return report(False, f"record {path} saved", str(e))
    ok = re.fullmatch(pattern, data) is not None
    detail = f"got {data!r}, expected the pattern {pattern!r}"
    return report(ok, f"record {path.rsplit('/', 1)[-1]} matches byte for byte "
                      f"({len(steps)} answers, {correct} right, CR LF, GBK)", detail)


def check_bank(data_dir, question, answer):
    rows = BANKS["make"] + [(question, answer)]
    for suffix, column in (("tm", 0), ("da", 1)):
        path = f"{data_dir}/make.{suffix}"
        expected = b"".join(gbk(r[column]) + b"\r\n" for r in rows)
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as e:
            report(False, f"data/make.{suffix} saved", str(e))
            continue
        report(data == expected, f"data/make.{suffix} holds the fixture rows plus the added row",
               f"got {data!r}, expected {expected!r}")


# Earlier records of one pupil: (name, fixed count?, answered, right, seconds).
EARLIER_RECORDS = [
    ("2020-3-2-第1次.xl", True, 10, 6, 75),
    ("2020-3-9-第1次.xl", False, 15, 11, 60),
    ("2020-3-16-第1次.xl", True, 10, 8, 48),
    ("2020-3-16-第2次.xl", True, 10, 9, 40),
    ("2020-3-23-第1次.xl", False, 26, 25, 60),
]


def write_records(job_dir):
    rows = BANKS["201"]
    for name, counted, answered, right, seconds in EARLIER_RECORDS:
        lines = []
        for i in range(answered):
            question, answer = rows[i % len(rows)]
            ok = i < right
            typed = answer if ok else str(int(answer) + 1)
            lines.append(f"第{i + 1}题    {question}{typed}    {'√' if ok else '×'}")
        if counted:
            lines += [f"训练题数为：{answered}道", f"完成时间为：{seconds}秒", f"正确题数为：{right}道"]
        else:
            lines += [f"训练时间为：{seconds}秒", f"完成题数为：{answered}道", f"正确题数为：{right}道"]
        write_rows(f"{job_dir}/{name}", lines)


# Each pupil's earlier drill over the 201 bank: (question, right?) in line order.
PUPIL_RECORDS = {
    "ann": [("7+8=", False), ("13-6=", True), ("9+9=", False)],
    "bob": [("7+8=", True), ("20-11=", False), ("6+5=", True)],
}


def write_pupils(job_dir):
    answers = dict(BANKS["201"])
    for pupil, steps in PUPIL_RECORDS.items():
        folder = Path(job_dir) / pupil
        folder.mkdir(mode=0o700)
        lines = []
        for i, (question, ok) in enumerate(steps, start=1):
            typed = answers[question] if ok else str(int(answers[question]) + 1)
            lines.append(f"第{i}题    {question}{typed}    {'√' if ok else '×'}")
        right = sum(1 for _q, ok in steps if ok)
        lines += [f"训练题数为：{len(steps)}道", "完成时间为：30秒", f"正确题数为：{right}道"]
        write_rows(f"{folder}/2020-4-1-第1次.xl", lines)


TABLE_HEADER = "文件夹,记录,日期,方式,训练量,完成题数,正确题数,正确率,用时（秒）,每分钟题数"


def check_table(path, rows):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        return report(False, f"class table {path} written", str(e))
    bom = b"\xef\xbb\xbf"
    report(data.startswith(bom), "class table starts with the UTF-8 byte-order mark", repr(data[:8]))
    body = data[len(bom):] if data.startswith(bom) else data
    report(body.endswith(b"\r\n") and body.count(b"\n") == body.count(b"\r\n"),
           "class table rows end with CR LF", repr(body[-40:]))
    lines = body.decode("utf-8", errors="replace").split("\r\n")[:-1]
    report(lines[:1] == [TABLE_HEADER], "class table header row", f"got {lines[:1]!r}")
    report(len(lines) == rows + 1, f"class table holds {rows} record rows", f"got {len(lines) - 1}")
    names = [line.split(",")[1] for line in lines[1:] if line.count(",") >= 9]
    expected = [n[:-3] for n, *_ in EARLIER_RECORDS]
    report(names[:len(expected)] == expected, "class table rows in date order", f"got {names!r}")


def check_ranking(path, expected):
    """The competition's ranking: one PLACE,PUPIL,ANSWERED,CORRECT line each, in order."""
    try:
        with open(path, "rb") as f:
            lines = f.read().decode("utf-8-sig").split("\r\n")[1:-1]
    except (OSError, UnicodeDecodeError) as e:
        return report(False, f"ranking {path} written", str(e))
    got = [",".join(line.split(",")[:4]) for line in lines]
    report(got == expected, f"the ranking holds {expected}", f"got {got!r}")


def check_network_table(path, drills):
    """The server's class table holds one drill per PUPIL:ANSWERED:CORRECT entry."""
    try:
        with open(path, "rb") as f:
            lines = f.read().decode("utf-8-sig").split("\r\n")[:-1]
    except (OSError, UnicodeDecodeError) as e:
        return report(False, f"server's class table {path} written", str(e))
    report(lines[:1] == [TABLE_HEADER], "server's class table header row", f"got {lines[:1]!r}")
    rows = sorted(tuple(line.split(",")[i] for i in (0, 5, 6)) for line in lines[1:])
    wanted = sorted(tuple(drill.split(":")) for drill in drills)
    report(rows == wanted, f"server's class table holds the drills {wanted}", f"got {rows!r}")


# --------------------------------------------------------------------------
# Places of the controls, read from the forms

SOURCE = Path(__file__).resolve().parents[2]


def form_places():
    """Each control's parent and place inside it, as the forms in app/forms declare them."""
    places = {}

    def walk(widget, parent):
        name = widget.get("name")
        rect = widget.find("./property[@name='geometry']/rect")
        # A screen form's own widget is placed by the client area's form, which names it.
        if parent is not None and rect is not None:
            places[name] = (parent, *(int(rect.find(k).text) for k in ("x", "y", "width", "height")))
        for child in widget.findall("widget"):
            walk(child, name)

    for path in sorted((SOURCE / "app" / "forms").glob("*.ui")):
        walk(ET.parse(path).getroot().find("widget"), None)
    return places


def client_origin():
    """Where the client area starts in the window: the frame's border and caption bar."""
    header = (SOURCE / "app" / "window_frame.h").read_text(encoding="utf-8")
    border = int(re.search(r"kBorder = (\d+);", header).group(1))
    caption = int(re.search(r"kCaptionHeight = (\d+);", header).group(1))
    return border, caption


def window_rect(name, places=None):
    """(x, y, width, height) of a control relative to the window's origin."""
    places = places or form_places()
    parent, x, y, w, h = places[name]
    while parent in places:
        parent, px, py, _w, _h = places[parent]
        x, y = x + px, y + py
    if parent != "Panel2":
        raise SystemExit(f"{name} is not inside the client area's form")
    left, top = client_origin()
    return x + left, y + top, w, h


def control_point(name, where="centre"):
    x, y, w, h = window_rect(name)
    if where == "arrow":
        return x + w - 8, y + h // 2
    return x + w // 2, y + h // 2


# --------------------------------------------------------------------------
# Screenshots


class Shot:
    def __init__(self, path, left, top):
        ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                             stdout=subprocess.PIPE).stdout
        magic, width, height, _maxval, self.data = ppm.split(maxsplit=4)
        assert magic == b"P6"
        self.width, self.height = int(width), int(height)
        self.left, self.top = left, top

    def pixel(self, x, y):
        """The colour at (x, y) of the window."""
        i = ((self.top + y) * self.width + self.left + x) * 3
        return tuple(self.data[i:i + 3])

    def count(self, x, y, w, h, test):
        return sum(1 for yy in range(y, y + h) for xx in range(x, x + w) if test(self.pixel(xx, yy)))


CREAM = (248, 246, 230)
# Points of the welcome picture's sky, away from clouds, stars and the sun.
SKY_POINTS = [(30, 110), (100, 60), (60, 150), (150, 130)]

def title_rect():
    """The part of Label6 that lies over the welcome picture."""
    x, y, w, h = window_rect("Label6")
    px, _py, pw, _ph = window_rect("DsFramedImage1")
    return x, y, min(x + w, px + pw) - x, h


def is_sky(p):
    return p[2] >= 230 and p[2] - p[0] >= 80 and p[0] < 170


def is_dark(p):
    return max(p) < 100


def is_light_grey(p):
    return min(p) >= 200 and max(p) - min(p) <= 20


def check_frame(shot):
    border = [(1, 100), (2, 300), (672, 200), (671, 400), (300, 422), (600, 421)]
    bad = [(xy, shot.pixel(*xy)) for xy in border if shot.pixel(*xy) != CREAM]
    report(not bad, "cream border RGB(248,246,230) on all four sides", f"differing: {bad}")
    # Mid-height of the caption bar, between the caption text and the caption buttons.
    p = shot.pixel(520, 14)
    report(p[2] >= 200 and p[2] - p[0] >= 80 and p[2] - p[1] >= 40, "caption bar is blue at (520,14)",
           f"got {p}")


MEMO_BORDER = (160, 150, 131)


def is_green_line(p):
    return p[1] >= 90 and p[1] - p[0] >= 50 and p[1] - p[2] >= 50


def is_blue_line(p):
    return p[2] >= 90 and p[2] - p[0] >= 50 and p[2] - p[1] >= 25


def is_orange_ring(p):
    return p[0] >= 200 and 90 <= p[1] <= 190 and p[2] <= 110


def check_box(shot, rect, what):
    """The 1-px border of a text box at the middle of each of its four edges."""
    x, y, w, h = rect
    edges = [(x, y + h // 2), (x + w // 2, y), (x + w - 1, y + h // 2), (x + w // 2, y + h - 1)]
    bad = [(xy, shot.pixel(*xy)) for xy in edges if shot.pixel(*xy) != MEMO_BORDER]
    report(not bad, f"{what} text box at {rect}", f"border differs: {bad}")


def check_screen(path, left, top, name):
    shot = Shot(path, left, top)
    if name in ("welcome", "training"):
        check_frame(shot)
    sky = [xy for xy in SKY_POINTS if is_sky(shot.pixel(*xy))]
    if name == "welcome":
        report(len(sky) == len(SKY_POINTS), "welcome picture's sky shows",
               f"sky at {sky} of {SKY_POINTS}: {[shot.pixel(*xy) for xy in SKY_POINTS]}")
        return
    report(not sky, f"welcome picture hidden on the {name} screen", f"sky still at {sky}")
    if name == "training":
        dark = shot.count(*title_rect(), is_dark)
        report(dark >= 500, "training screen's title text drawn in the title area", f"{dark} dark pixels")
    elif name == "record":
        memo = window_rect("FlatMemo1")
        check_box(shot, memo, "record")
        dark = shot.count(*memo, is_dark)
        report(dark >= 300, "record text shown after the drill", f"{dark} dark pixels")
    elif name == "query":
        memo = window_rect("FlatMemo2")
        check_box(shot, memo, "query screen's")
        x, y, w, h = memo
        inside = [xy for xy in SKY_POINTS if x < xy[0] < x + w and y < xy[1] < y + h]
        covered = [shot.pixel(*xy) for xy in inside]
        report(inside and all(is_light_grey(p) for p in covered),
               f"text box background where the sky was at {inside}", f"got {covered}")
        dark = shot.count(x, y, w, 140, is_dark)
        report(dark >= 300, "query text box shows the record's lines", f"{dark} dark pixels")
    elif name == "chart":
        box = window_rect("FlatMemo2")
        check_box(shot, box, "chart's")
        for what, test, least in (("green line of the percentage right", is_green_line, 60),
                                  ("blue line of the questions per minute", is_blue_line, 60),
                                  ("ring around the record on show", is_orange_ring, 12)):
            n = shot.count(*box, test)
            report(n >= least, f"chart draws the {what}", f"{n} pixels")
    else:
        raise SystemExit(f"unknown screen {name!r}")


def main(argv):
    if len(argv) < 2:
        raise SystemExit(__doc__)
    command, args = argv[1], argv[2:]
    if command == "fixture":
        for name, rows in BANKS.items():
            write_rows(f"{args[0]}/{name}.tm", [q for q, _ in rows])
            write_rows(f"{args[0]}/{name}.da", [a for _, a in rows])
    elif command == "answers":
        if args[:1] == ["--seed"]:
            global SEED
            SEED = int(args[1]) & 0xFFFFFFFF
            args = args[2:]
        rows, kinds = bank_and_kinds(args)
        for _question, typed, _recorded, _right in planned_steps(rows, kinds):
            print(typed)
    elif command == "record":
        rows, kinds = bank_and_kinds(args[1:])
        check_record(args[0], rows, kinds)
    elif command == "bank":
        check_bank(args[0], args[1], args[2])
    elif command == "records":
        write_records(args[0])
    elif command == "pupils":
        write_pupils(args[0])
    elif command == "table":
        check_table(args[0], int(args[1]))
    elif command == "ranking":
        check_ranking(args[0], args[1:])
    elif command == "network_table":
        check_network_table(args[0], args[1:])
    elif command == "screen":
        global prefix
        prefix = args[0].rsplit("/", 1)[-1] + ": "
        check_screen(args[0], int(args[1]), int(args[2]), args[3])
    elif command == "point":
        print(*control_point(*args))
    elif command == "size":
        print(*window_rect(args[0])[2:])
    else:
        raise SystemExit(__doc__)
    return min(failures, 100)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
