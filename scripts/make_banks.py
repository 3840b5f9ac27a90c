#!/usr/bin/env python3
"""Write the twelve question banks the drill reads from data/.

Usage: make_banks.py [OUTPUT_DIR]      (default: ../data next to this script)

Each bank is a pair of GBK text files: NAME.tm holds the questions ("38+47="),
NAME.da the answers ("85"); row i of one belongs to row i of the other, and every
row is followed by CR LF.  Questions use "+", "-", "×" and "÷" with no blanks and
parentheses only where the order of operations needs them.  Answers are worked
out with exact fractions and written as plain decimals without trailing zeros.

    make    a short sample for the teacher to replace with a bank of their own
    201     addition and subtraction within 20, one step
    202     addition and subtraction within 20, two steps
    1001    addition and subtraction within 100, one step
    1002    addition and subtraction within 100, two steps
    10000a  addition and subtraction within 10000
    kj      the times tables 1..9 and the divisions that go with them
    10000d  multiplication and division within 10000 (exact divisions)
    sz      mixed four operations within 10000 (whole intermediate results)
    12      one-digit times two-digit numbers, both orders
    xsjj    decimal addition and subtraction (one and two decimal places)
    xscc    decimal multiplication and division with finite decimal answers

Every generator uses its own random.Random(seed), so the output is the same on
every run; no bank repeats a question.
"""

import os
import random
import sys
from fractions import Fraction

TIMES = "\u00d7"   # ×, GBK A1 C1
DIVIDE = "\u00f7"  # ÷, GBK A1 C2

PRECEDENCE = {"+": 1, "-": 1, "*": 2, "/": 2}
SYMBOL = {"+": "+", "-": "-", "*": TIMES, "/": DIVIDE}


def plain(value):
    """A finite decimal fraction as plain digits: no exponent, no trailing zeros."""
    value = Fraction(value)
    den = value.denominator
    while den % 2 == 0:
        den //= 2
    while den % 5 == 0:
        den //= 5
    if den != 1:
        raise ValueError(f"{value} has no finite decimal form")
    sign = "-" if value < 0 else ""
    value = abs(value)
    whole, rest = divmod(value.numerator, value.denominator)
    digits = ""
    while rest:
        rest *= 10
        digit, rest = divmod(rest, value.denominator)
        digits += str(digit)
    return sign + str(whole) + ("." + digits if digits else "")


class Expr:
    """A small expression tree; Python's own operators build it with the usual precedence."""

    def __init__(self, op, left=None, right=None, value=None):
        self.op, self.left, self.right, self.value = op, left, right, value

    def __add__(self, other):
        return Expr("+", self, lift(other))

    def __sub__(self, other):
        return Expr("-", self, lift(other))

    def __mul__(self, other):
        return Expr("*", self, lift(other))

    def __truediv__(self, other):
        return Expr("/", self, lift(other))

    def text(self):
        if self.op == "n":
            return plain(self.value)
        prec = PRECEDENCE[self.op]
        left = self.left.text()
        if self.left.op != "n" and PRECEDENCE[self.left.op] < prec:
            left = "(" + left + ")"
        right = self.right.text()
        # A right operand of the same rank is bracketed as well: a-(b-c), a÷(b×c).
        if self.right.op != "n" and PRECEDENCE[self.right.op] <= prec:
            right = "(" + right + ")"
        return left + SYMBOL[self.op] + right

    def steps(self):
        """Value of every operation, innermost first; the last one is the result."""
        if self.op == "n":
            return []
        out = self.left.steps() + self.right.steps()
        a = self.left.result()
        b = self.right.result()
        if self.op == "+":
            out.append(a + b)
        elif self.op == "-":
            out.append(a - b)
        elif self.op == "*":
            out.append(a * b)
        else:
            if b == 0:
                raise ZeroDivisionError(self.text())
            out.append(a / b)
        return out

    def result(self):
        return self.value if self.op == "n" else self.steps()[-1]


def lift(x):
    return x if isinstance(x, Expr) else N(x)


def N(x):
    return Expr("n", value=Fraction(x))


def D(text):
    """A decimal operand written as text, e.g. D("3.25")."""
    return N(Fraction(text))


def fits(expr, low, high, whole=False):
    """True when every step of expr lies in low..high (and is whole when asked)."""
    try:
        steps = expr.steps()
    except ZeroDivisionError:
        return False
    return all(low <= s <= high and (not whole or s.denominator == 1) for s in steps)


class Bank:
    def __init__(self, name):
        self.name = name
        self.rows = []
        self.seen = set()

    def add(self, expr):
        """Adds a question unless the bank already has it; True when added."""
        question = expr.text() + "="
        if question in self.seen:
            return False
        self.seen.add(question)
        self.rows.append((question, plain(expr.result())))
        return True

    def fill(self, target, make, rng, limit=200000):
        """Draws questions from make(rng) (None = try again) until the bank holds target."""
        tries = 0
        while len(self.rows) < target:
            tries += 1
            if tries > limit:
                raise RuntimeError(f"{self.name}: only {len(self.rows)} of {target} questions")
            expr = make(rng)
            if expr is not None:
                self.add(expr)


def pick(rng, choices):
    """One generator from [(weight, function), ...]."""
    total = sum(w for w, _ in choices)
    r = rng.randrange(total)
    for w, f in choices:
        if r < w:
            return f
        r -= w
    raise AssertionError


# ---- addition and subtraction -------------------------------------------------------------

def bank_201():
    pool = []
    for a in range(21):
        for b in range(21 - a):
            pool.append(N(a) + b)
    for a in range(21):
        for b in range(a + 1):
            pool.append(N(a) - b)
    random.Random(201).shuffle(pool)
    bank = Bank("201")
    for e in pool:
        bank.add(e)
    return bank


def two_step(rng, low, high):
    a, b, c = (rng.randint(low, high) for _ in range(3))
    first = N(a) + b if rng.random() < 0.5 else N(a) - b
    return first + c if rng.random() < 0.5 else first - c


def bank_202():
    bank = Bank("202")
    bank.fill(1500, lambda rng: (lambda e: e if fits(e, 0, 20) else None)(two_step(rng, 1, 20)),
              random.Random(202))
    return bank


def bank_1001():
    pool = []
    for a in range(1, 100):
        for b in range(1, 101 - a):
            pool.append(N(a) + b)
        for b in range(1, a + 1):
            pool.append(N(a) - b)
    bank = Bank("1001")
    for e in random.Random(1001).sample(pool, 2000):
        bank.add(e)
    return bank


def bank_1002():
    bank = Bank("1002")

    def make(rng):
        e = two_step(rng, 2, 99)
        return e if fits(e, 0, 100) else None

    bank.fill(2000, make, random.Random(1002))
    return bank


def bank_10000a():
    def sized(rng, digits):
        return rng.randint(10 ** (digits - 1), 10 ** digits - 1)

    def by_digits(da, db):
        def make(rng):
            a, b = sized(rng, da), sized(rng, db)
            if rng.random() < 0.5:
                return N(a) + b if a + b <= 10000 else None
            return N(max(a, b)) - min(a, b) if a != b else None
        return make

    def round_numbers(rng):
        # whole hundreds and thousands, as in 3000+4000= and 2500-800=
        a, b = rng.randint(1, 99) * 100, rng.randint(1, 99) * 100
        if rng.random() < 0.5:
            return N(a) + b if a + b <= 10000 else None
        return N(max(a, b)) - min(a, b) if a != b else None

    def from_ten_thousand(rng):
        return N(10000) - rng.randint(1, 9999)

    choices = [(3, by_digits(3, 3)), (3, by_digits(4, 3)), (3, by_digits(4, 4)),
               (1, by_digits(4, 2)), (1, by_digits(3, 2)), (2, round_numbers),
               (1, from_ten_thousand)]
    bank = Bank("10000a")
    bank.fill(2000, lambda rng: pick(rng, choices)(rng), random.Random(10000))
    return bank


# ---- multiplication and division ----------------------------------------------------------

def bank_kj():
    pool = []
    for a in range(1, 10):
        for b in range(1, 10):
            pool.append(N(a) * b)
            pool.append(N(a * b) / a)
    random.Random(99).shuffle(pool)
    bank = Bank("kj")
    for e in pool:
        bank.add(e)
    return bank


def bank_10000d():
    def times(ra, rb):
        def make(rng):
            a, b = rng.randint(*ra), rng.randint(*rb)
            if rng.random() < 0.5:
                a, b = b, a
            return N(a) * b if a * b <= 10000 else None
        return make

    def round_times(rng):
        # 300×6=, 40×50=, 1200×8=
        a = rng.randint(1, 99) * rng.choice([10, 100])
        b = rng.randint(2, 9) * rng.choice([1, 1, 10])
        return N(a) * b if a * b <= 10000 else None

    def divide(rq, rd, dividend_digits):
        def make(rng):
            q, d = rng.randint(*rq), rng.randint(*rd)
            n = q * d
            if len(str(n)) not in dividend_digits or n > 10000:
                return None
            return N(n) / d
        return make

    choices = [
        (3, times((11, 99), (2, 9))),       # 38×7=
        (3, times((11, 99), (11, 99))),     # 46×25=
        (3, times((100, 999), (2, 9))),     # 324×6=
        (1, times((100, 999), (11, 99))),   # 125×80= (only products up to 10000)
        (2, round_times),
        (2, divide((2, 99), (2, 9), {2, 3})),        # 84÷7=, 756÷9=
        (3, divide((100, 1111), (2, 9), {4})),       # 4536÷6=
        (2, divide((2, 99), (11, 99), {3, 4})),      # 864÷24=
        (1, divide((100, 909), (11, 99), {4})),      # 3840÷32=
    ]
    bank = Bank("10000d")
    bank.fill(2200, lambda rng: pick(rng, choices)(rng), random.Random(10001))
    return bank


def bank_12():
    pool = []
    for a in range(2, 10):
        for b in range(10, 100):
            pool.append(N(a) * b)
            pool.append(N(b) * a)
    random.Random(12).shuffle(pool)
    bank = Bank("12")
    for e in pool:
        bank.add(e)
    return bank


# ---- mixed operations ---------------------------------------------------------------------

def bank_sz():
    r = random.Random
    small = (2, 9)
    two = (10, 99)
    three = (100, 999)

    def i(rng, span):
        return rng.randint(*span)

    def quotient(rng, dspan, qspan):
        """(dividend, divisor) of an exact division."""
        d, q = i(rng, dspan), i(rng, qspan)
        return d * q, d

    def split(rng, total):
        """total as a+b with both parts at least 1."""
        if total < 2:
            return None
        edge = max(1, total // 5)
        a = rng.randint(edge, total - edge)
        return a, total - a

    def p_add_mul(rng):      # a+b×c
        return N(i(rng, three)) + N(i(rng, two)) * i(rng, small)

    def p_sub_mul(rng):      # a-b×c
        return N(i(rng, three)) - N(i(rng, two)) * i(rng, small)

    def p_mul_add(rng):      # a×b+c
        return N(i(rng, two)) * i(rng, small) + i(rng, three)

    def p_mul_sub(rng):      # a×b-c
        return N(i(rng, two)) * i(rng, two) - i(rng, three)

    def p_div_add(rng):      # a÷b+c
        n, d = quotient(rng, small, two)
        return N(n) / d + i(rng, three)

    def p_div_sub(rng):      # a÷b-c
        n, d = quotient(rng, small, three)
        return N(n) / d - i(rng, two)

    def p_add_div(rng):      # a+b÷c
        n, d = quotient(rng, small, two)
        return N(i(rng, three)) + N(n) / d

    def p_sub_div(rng):      # a-b÷c
        n, d = quotient(rng, small, two)
        return N(i(rng, three)) - N(n) / d

    def p_sum_mul(rng):      # (a+b)×c
        return (N(i(rng, two)) + i(rng, two)) * i(rng, small)

    def p_diff_mul(rng):     # (a-b)×c
        return (N(i(rng, three)) - i(rng, two)) * i(rng, small)

    def p_sum_div(rng):      # (a+b)÷c
        n, d = quotient(rng, small, two)
        parts = split(rng, n)
        return None if parts is None else (N(parts[0]) + parts[1]) / d

    def p_diff_div(rng):     # (a-b)÷c
        n, d = quotient(rng, (2, 19), two)
        b = i(rng, two)
        return (N(n + b) - b) / d

    def p_mul_sum(rng):      # a×(b+c)
        return N(i(rng, small)) * (N(i(rng, two)) + i(rng, two))

    def p_mul_diff(rng):     # a×(b-c)
        return N(i(rng, two)) * (N(i(rng, two)) - i(rng, (1, 50)))

    def p_div_sum(rng):      # a÷(b+c)
        n, d = quotient(rng, (4, 40), small)
        parts = split(rng, d)
        return None if parts is None else N(n) / (N(parts[0]) + parts[1])

    def p_div_diff(rng):     # a÷(b-c)
        n, d = quotient(rng, (2, 30), small)
        c = i(rng, two)
        return N(n) / (N(c + d) - c)

    def p_mul_div(rng):      # a×b÷c
        a, b, c = i(rng, two), i(rng, small), i(rng, (2, 12))
        return N(a) * b / c if (a * b) % c == 0 else None

    def p_div_mul(rng):      # a÷b×c
        n, d = quotient(rng, small, two)
        return N(n) / d * i(rng, small)

    def p_mul_add_mul(rng):  # a×b+c×d
        return N(i(rng, two)) * i(rng, small) + N(i(rng, two)) * i(rng, small)

    def p_mul_sub_mul(rng):  # a×b-c×d
        return N(i(rng, two)) * i(rng, small) - N(i(rng, two)) * i(rng, small)

    def p_sum_mul_sub(rng):  # (a+b)×c-d
        return (N(i(rng, two)) + i(rng, two)) * i(rng, small) - i(rng, three)

    def p_div_add_div(rng):  # a÷b+c÷d
        n1, d1 = quotient(rng, small, two)
        n2, d2 = quotient(rng, small, two)
        return N(n1) / d1 + N(n2) / d2

    patterns = [p_add_mul, p_sub_mul, p_mul_add, p_mul_sub, p_div_add, p_div_sub, p_add_div,
                p_sub_div, p_sum_mul, p_diff_mul, p_sum_div, p_diff_div, p_mul_sum, p_mul_diff,
                p_div_sum, p_div_diff, p_mul_div, p_div_mul, p_mul_add_mul, p_mul_sub_mul,
                p_sum_mul_sub, p_div_add_div]

    # An equal share for every pattern, each drawn with a seed of its own, then one shuffle.
    rows = []
    seen = set()
    for n, pattern in enumerate(patterns):
        part = Bank("sz")
        part.seen = seen

        def make(rng, pattern=pattern):
            e = pattern(rng)
            return e if e is not None and fits(e, 0, 10000, whole=True) else None

        part.fill(110, make, r(8000 + n))
        rows.extend(part.rows)
    r(8).shuffle(rows)
    bank = Bank("sz")
    bank.rows = rows
    bank.seen = seen
    return bank


# ---- decimals -----------------------------------------------------------------------------

def decimal(rng, places, whole_max):
    """A number with exactly `places` decimal places (0 = whole), between 0 and whole_max."""
    scale = 10 ** places
    while True:
        n = rng.randint(1, whole_max * scale + scale - 1)
        if places == 0 or n % 10 != 0:
            return Fraction(n, scale)


def bank_xsjj():
    def make(rng):
        kind = rng.randrange(6)
        if kind == 0:
            a, b = decimal(rng, 1, 20), decimal(rng, 1, 20)        # 3.5+1.2=
        elif kind == 1:
            a, b = decimal(rng, 2, 20), decimal(rng, 2, 20)        # 3.75+1.25=
        elif kind == 2:
            a, b = decimal(rng, 1, 50), decimal(rng, 2, 20)        # 3.5+1.25=
        elif kind == 3:
            a, b = decimal(rng, 0, 20), decimal(rng, 2, 9)         # 6-2.35=
        elif kind == 4:
            a, b = decimal(rng, 1, 99), decimal(rng, 1, 99)        # 46.8-17.9=
        else:
            a, b = decimal(rng, 2, 9), decimal(rng, 1, 9)          # 0.75+0.5=
        if rng.random() < 0.5:
            a, b = b, a
        if rng.random() < 0.5:
            return N(a) + b
        if a == b:
            return None
        return N(a) - b if a > b else N(b) - a

    bank = Bank("xsjj")
    bank.fill(2000, make, random.Random(31))
    return bank


def bank_xscc():
    def make(rng):
        kind = rng.randrange(7)
        if kind == 0:                                   # 0.25×4=, 1.2×3=
            a, b = decimal(rng, rng.choice([1, 2]), 9), rng.randint(2, 30)
            e = N(a) * b if rng.random() < 0.5 else N(b) * a
        elif kind == 1:                                 # 1.2×0.5=, 2.5×1.6=
            e = N(decimal(rng, 1, 9)) * decimal(rng, 1, 9)
        elif kind == 2:                                 # 0.36×2.5=
            e = N(decimal(rng, 2, 9)) * decimal(rng, 1, 9)
        elif kind == 3:                                 # 3.6÷4=, 0.84÷7=
            d, q = rng.randint(2, 12), decimal(rng, rng.choice([1, 2]), 9)
            e = N(q * d) / d
        elif kind == 4:                                 # 3.6÷0.4=, 0.56÷0.7=
            d, q = decimal(rng, 1, 9), decimal(rng, rng.choice([0, 1]), 20)
            e = N(q * d) / d
        elif kind == 5:                                 # 6÷0.5=, 9÷0.3=
            d, q = decimal(rng, 1, 2), rng.randint(2, 60)
            e = N(q * d) / d if (q * d).denominator == 1 else None
        else:                                           # 7÷4=, 3÷8=, 9÷20=
            d = rng.choice([2, 4, 5, 8, 16, 20, 25, 40, 50])
            n = rng.randint(1, 99)
            e = N(n) / d if n % d != 0 else None
        if e is None:
            return None
        value = e.result()
        # finite answers with at most four places, no ×1, ÷1 or n÷n giveaways
        if value in (0, 1) or (value * 10000).denominator != 1:
            return None
        if any(node.op == "n" and node.value == 1 for node in (e.left, e.right)):
            return None
        return e

    bank = Bank("xscc")
    bank.fill(2000, make, random.Random(32))
    return bank


# ---- the teacher's sample -----------------------------------------------------------------

def bank_make():
    bank = Bank("make")
    for e in [N(8) + 7, N(15) - 9, N(36) + 47, N(82) - 35, N(6) * 7, N(56) / 8,
              N(25) * 4, N(96) / 3, N(3) + N(4) * 5, (N(3) + 4) * 5, N(100) - N(36) / 4,
              D("2.5") + D("1.3"), D("7.2") - D("3.45"), D("0.25") * 4, D("3.6") / D("0.4")]:
        bank.add(e)
    return bank


BANKS = [bank_make, bank_201, bank_202, bank_1001, bank_1002, bank_10000a, bank_kj,
         bank_10000d, bank_sz, bank_12, bank_xsjj, bank_xscc]


def write_rows(path, rows):
    data = "".join(row + "\r\n" for row in rows).encode("gbk")
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                     os.pardir, "data")
    os.makedirs(out, exist_ok=True)
    for make in BANKS:
        bank = make()
        questions = [q for q, _ in bank.rows]
        answers = [a for _, a in bank.rows]
        assert len(set(questions)) == len(questions), bank.name
        write_rows(os.path.join(out, bank.name + ".tm"), questions)
        write_rows(os.path.join(out, bank.name + ".da"), answers)
        values = [Fraction(a) for a in answers]
        print(f"{bank.name:>7}: {len(questions):5} rows, answers {plain(min(values))}..{plain(max(values))}")


if __name__ == "__main__":
    main(sys.argv)
