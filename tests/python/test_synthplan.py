"""synthplan's Python package against a model of its own in exact rationals
(Python's Fraction), against synthplan-sweep's rows, and every error it
promises. SYNTHPLAN_SWEEP names the built synthplan-sweep."""
import os
import subprocess
from decimal import Decimal
from fractions import Fraction

import numpy as np
import pytest

import synthplan

SWEEP = os.environ.get("SYNTHPLAN_SWEEP", "synthplan-sweep")


def model(desired, clock_mhz=80_000_000_000, base=10_644_691, r1=23):
    """The ordinary plan, step by step, in exact integers; ddsout the double
    nearest to C * ftw / 2^32 and pllout (ddsout * ndiv) * (1 / r1) in
    Python's IEEE doubles."""
    ftwbase = base * 1000 * 2**32 // clock_mhz
    ftwwant = desired * 1000 * 2**32 // clock_mhz
    ftwscaled = ftwwant * r1
    ndiv = ftwscaled // ftwbase
    if ndiv < 1:
        return None
    ftw = ftwscaled // ndiv
    ddsout = float(Fraction(clock_mhz * ftw, 1000 * 2**32))
    pllout = (ddsout * ndiv) * (1.0 / r1)
    return (ftwbase, ftwwant, ftwscaled, ndiv, ftw, ddsout, pllout)


def fields(p):
    return (p.ftwbase, p.ftwwant, p.ftwscaled, p.ndiv, p.ftw, p.ddsout, p.pllout)


@pytest.mark.parametrize("desired", [462813, 1000000, 10644691, 11278660, 50003388, 55000002, 60000000, 2147483647])
def test_plans_are_the_models(desired):
    assert fields(synthplan.make_plan(desired)) == model(desired)
    assert fields(synthplan.NOMINAL.plan(desired)) == model(desired)


def test_seeded_plans_and_boards_are_the_models():
    rng = np.random.default_rng(29)
    boards = [(80_000_000_160, 10_644_691, 23), (100_000_000_000, 21_289_382, 46), (2_000_000_000, 500_000, 1)]
    for clock, base, r1 in boards:
        board = synthplan.Board(clock_hz=Fraction(clock, 1000), r1=r1, base=base)
        for desired in rng.integers(board.lowest_desired, 2**31 - 1, 200):
            assert fields(board.plan(int(desired))) == model(int(desired), clock, base, r1)


def test_the_record_and_its_repr():
    p = synthplan.make_plan(55000002)
    assert (p.desired, p.ndiv, p.ftw) == (55000002, 118, 575543837)
    assert repr(p) == ("Plan(desired=55000002, ftwbase=571482496, ftwwant=2952790123, ftwscaled=67914172829, "
                       "ndiv=118, ftw=575543837, ddsout=10720339.361578, pllout=55000001.942010)")
    assert synthplan.fixed6(p.pllout) == "55000001.942010"
    assert synthplan.fixed6(10808715.8203125) == "10808715.820312"  # a tie, to even
    assert synthplan.__version__ == "1.1.0"


def test_errors():
    with pytest.raises(ValueError, match="^no plan exists below 462813 Hz$"):
        synthplan.make_plan(462812)
    with pytest.raises(TypeError):
        synthplan.make_plan(3e9)
    with pytest.raises(TypeError):
        synthplan.make_plan("60000000")
    for value in (3_000_000_000, -2**31 - 1, 2**64):
        with pytest.raises(OverflowError):
            synthplan.make_plan(value)
    assert synthplan.make_plan(np.int64(60000000)).ndiv == 129  # what has __index__
    with pytest.raises(ValueError, match="^no plan exists below 500000 Hz$"):
        synthplan.Board(clock_hz=2000000, r1=1, base=500000).plan(499999)


# The sweep's words, each option named as the package's parameter.
@pytest.mark.parametrize("options, message", [
    (dict(r1=0), "r1 is outside 1 to 65535"),
    (dict(clock_hz=999999), "clock_hz puts the clock outside 1000000 to 4294967295.999 Hz"),
    (dict(clock_hz="80000000.1234"), 'clock_hz is not hertz with up to three decimals: "80000000.1234"'),
    (dict(clock_hz=1, ppb=1), "clock_hz and ppb cannot both be given"),
    (dict(base=23), "base is outside 24 to 39999999 Hz (above r1, below half the clock)"),
    (dict(r1=-1), 'r1 is not plain decimal digits: "-1"'),
    (dict(ppb="+ 5"), 'ppb is not a whole number: "+ 5"'),
    (dict(clock_hz="1E+3"), 'clock_hz is not hertz with up to three decimals: "1E+3"'),
    (dict(clock_hz=" 80_000_000.05 "), 'clock_hz is not hertz with up to three decimals: " 80_000_000.05 "'),
])
def test_refused_boards_say_what_the_sweep_says(options, message):
    with pytest.raises(ValueError) as refused:
        synthplan.Board(**options)
    assert str(refused.value) == message
    args = []
    names = {"clock_hz": "--clock", "ppb": "--ppb", "r1": "--r1", "base": "--base"}
    for name, value in options.items():
        args += [names[name], str(value)]
    sweep = subprocess.run([SWEEP, *args, "--list", "-"], input=b"", capture_output=True)
    said = sweep.stderr.decode().splitlines()[0]
    for name, option in names.items():
        said = said.replace(option + " ", name + " ")
    assert said == "synthplan-sweep: " + message


def test_board_values_as_numpy_and_decimal_users_pass_them():
    assert synthplan.Board(r1=np.int64(46), base=np.int32(21289382)).r1 == 46
    assert synthplan.Board(ppb=np.int64(2)) == synthplan.Board(ppb=2)
    assert synthplan.Board(clock_hz=np.uint32(80000000)) == synthplan.NOMINAL
    same = [Decimal("80000000.16"), Decimal("80000000.1600"), "80000000.1600", "80000000.16",
            Decimal("8000000016E-2"), Decimal("0.0000000800000001600E+15")]
    assert {synthplan.Board(clock_hz=c).clock_millihertz for c in same} == {80000000160}
    assert synthplan.Board(clock_hz=Decimal("8E+7")) == synthplan.NOMINAL
    for value in (Decimal("sNaN"), Decimal("NaN"), Decimal("-Infinity")):
        with pytest.raises(ValueError, match="^clock_hz is not hertz with up to three decimals"):
            synthplan.Board(clock_hz=value)
    for value in (True, 80000000.0, [80000000]):
        with pytest.raises(TypeError):
            synthplan.Board(clock_hz=value)
    with pytest.raises(TypeError, match="^r1 is an integer$"):
        synthplan.Board(r1=23.0)


class _Raises:
    """An integer whose __index__ raises what it is given."""
    def __init__(self, error):
        self.error = error

    def __index__(self):
        raise self.error


@pytest.mark.parametrize("call", [synthplan.make_plan, synthplan.NOMINAL.plan, synthplan.NOMINAL.nearest_plan])
def test_errors_of_a_desired_value_go_on_as_they_are(call):
    with pytest.raises(TypeError, match="only integer scalar arrays"):
        call(np.array([60000000]))
    with pytest.raises(RuntimeError, match="^mine$"):
        call(_Raises(RuntimeError("mine")))
    with pytest.raises(KeyboardInterrupt):
        call(_Raises(KeyboardInterrupt()))
    for value in (True, 60000000.0, "60000000"):
        with pytest.raises(TypeError):
            call(value)
    with pytest.raises(OverflowError):
        call(2**31)
    with pytest.raises(RuntimeError, match="^mine$"):
        synthplan.Board(r1=_Raises(RuntimeError("mine")))


def test_clocks_of_every_kind():
    same = [synthplan.Board(clock_hz=c) for c in (80000000, "80000000", Decimal("80000000.000"), Fraction(80000000))]
    assert all(b == synthplan.NOMINAL for b in same)
    assert synthplan.Board(clock_hz=Decimal("80000000.16")).clock_millihertz == 80000000160
    assert synthplan.Board(ppb=2).clock_millihertz == 80000000160
    assert synthplan.Board(clock_hz=Fraction(8000000016, 100)).clock_millihertz == 80000000160
    with pytest.raises(ValueError):
        synthplan.Board(clock_hz=Fraction(1, 3000) + 80000000)
    with pytest.raises(TypeError):
        synthplan.Board(clock_hz=80000000.0)


def test_in_band_and_the_nearest_rule():
    board = synthplan.NOMINAL
    ordinary, nearest = board.plan(2147483000), board.nearest_plan(2147483000)
    assert not board.in_band(ordinary) and board.in_band(nearest)
    exact = lambda p: abs(80_000_000_000 * p.ndiv * p.ftw - 2147483000 * 23 * 1000 * 2**32)
    assert exact(nearest) < exact(ordinary)
    # The model's nearest: every divider around the band's, both words.
    best = None
    for n in range(4500, 4700):
        k = 2147483000 * 23 * 1000 * 2**32
        w = k // (80_000_000_000 * n)
        for word in (w, w + 1):
            ddsout = float(Fraction(80_000_000_000 * word, 1000 * 2**32))
            if 10645000 <= ddsout <= 10755000 and word >= 571482496:
                key = (abs(80_000_000_000 * n * word - k), -n, word)
                best = min(best, key) if best else key
    assert (nearest.ndiv, nearest.ftw) == (-best[1], best[2])


def rows_of(args, text=None):
    """synthplan-sweep's CSV rows, as lists of their fields' texts."""
    out = subprocess.run([SWEEP, "--in-band", *args], input=text.encode() if text else None,
                         capture_output=True, check=True).stdout.decode()
    return [line.split(",") for line in out.splitlines()[1:]]


def as_texts(rows):
    return [[str(r["desired_hz"]), str(r["ndiv"]), str(r["ftw"]), synthplan.fixed6(r["ddsout_hz"]),
             synthplan.fixed6(r["pllout_hz"]), synthplan.fixed6(r["error_hz"]), "1" if r["in_band"] else "0"]
            for r in rows]


@pytest.mark.parametrize("board_options, board", [
    ([], None),
    (["--ppb", "2"], synthplan.Board(ppb=2)),
    (["--r1", "46", "--base", "21289382", "--center", "21400", "--bw", "220"],
     synthplan.Board(r1=46, base=21289382, center_khz=21400, bw_khz=220)),
])
@pytest.mark.parametrize("rule", ["ordinary", "nearest"])
def test_arrays_are_the_sweeps_rows(board_options, board, rule):
    nearest = ["--nearest"] if rule == "nearest" else []
    # A band, one step apart (carried from one to the next), and a list.
    band = np.arange(2147400000, 2147483647, 7)
    assert as_texts(synthplan.sweep(band, board, rule)) == rows_of([*nearest, *board_options, "2147400000", "2147483647", "7"])
    listed = [60000000, 462813, 2147483647, 55000002, 1000000]
    assert as_texts(synthplan.sweep(listed, board, rule, threads=1)) == rows_of(
        [*nearest, *board_options, "--list", "-"], "\n".join(map(str, listed)) + "\n")


def test_arrays_bit_for_bit_on_any_number_of_threads():
    values = np.arange(462813, 2462813, dtype=np.int32)
    one = synthplan.sweep(values, threads=1)
    assert one.dtype == synthplan.ROW_DTYPE and one.shape == (2000000,)
    assert one.tobytes() == synthplan.sweep(values, threads=4).tobytes()
    assert one["error_hz"].tobytes() == (one["pllout_hz"] - one["desired_hz"]).tobytes()


@pytest.mark.parametrize("kinds", [dict(), dict(rule="nearest"), dict(rule="nearest", search=synthplan.Search((1, 4))),
                                   dict(phase_bits=12), dict(rule="nearest", harmonics=5)])
def test_every_sweep_refuses_a_value_below_the_lowest(kinds):
    # Each kind of row is planned in C++, which takes a plan as given: it
    # looks before it plans, at any place in the array.
    with pytest.raises(ValueError, match=r"^no plan exists below 462813 Hz: desired\[2\] = 462812$"):
        synthplan.sweep([60000000, 462813, 462812, 5], **kinds)
    with pytest.raises(ValueError, match=r"^no plan exists below 500000 Hz: desired\[3\] = 499999$"):
        synthplan.sweep(np.arange(500002, 499992, -1), board=synthplan.Board(clock_hz=2000000, r1=1, base=500000),
                        **kinds)


def test_array_errors():
    with pytest.raises(OverflowError, match=r"desired\[1\] = 3000000000"):
        synthplan.sweep(np.array([60000000, 3000000000]))
    with pytest.raises(TypeError):
        synthplan.sweep([60000000.0])
    with pytest.raises(ValueError):
        synthplan.sweep([60000000], rule="closest")
    assert synthplan.sweep([]).size == 0


def test_calibration_is_the_sweeps():
    readings = [(55000002, "55000002.052010"), (60000000, Decimal("60000000.119"))]
    board = synthplan.calibrate(readings)
    fit = subprocess.run([SWEEP, "--calibrate", "-"], input=b"55000002 55000002.052010\n60000000 60000000.119\n",
                         capture_output=True, check=True).stdout.decode().splitlines()[0]
    whole, thousandths = divmod(board.clock_millihertz, 1000)
    assert fit == f"--clock {whole}.{thousandths:03d}"
    with pytest.raises(ValueError, match="6 decimals"):
        synthplan.calibrate([(55000002, "55000002.0520101")])
    with pytest.raises(ValueError, match="outside 1000000 to 4294967295.999 Hz"):
        synthplan.calibrate([(55000002, "55")])
    # Trailing zeros, exponents and numpy integers are read by their value.
    for same in ([(55000002, "55000002.0520100"), (60000000, Decimal("6000000011900E-5"))],
                 [(np.int64(55000002), Decimal("55000002.05201")), (60000000, "60000000.119000")]):
        assert synthplan.calibrate(same) == board


def test_calibration_by_the_nearest_rule_fits_nearest_plans():
    # The nominal board's nearest plans, measured on a board whose clock is
    # 2 ppb fast: the nearest rule's fit gives that clock exactly, the
    # ordinary rule's (other plans) another.
    fast = synthplan.Board(ppb=2)
    readings = []
    for desired in (50462813, 60000000, 2147483000):
        p = synthplan.NOMINAL.nearest_plan(desired)
        exact = Fraction(fast.clock_millihertz * p.ndiv * p.ftw, 1000 * 2**32 * 23)
        readings.append((desired, Decimal(round(exact * 10**6)) / 10**6))
    assert synthplan.calibrate(readings, rule="nearest") == fast
    assert synthplan.calibrate(readings) != fast
    rows = subprocess.run([SWEEP, "--nearest", "--calibrate", "-"],
                          input="".join(f"{d} {m}\n" for d, m in readings).encode(),
                          capture_output=True, check=True).stdout.decode()
    assert rows.splitlines()[0] == "--clock 80000000.160"


@pytest.mark.parametrize("readings, error, message", [
    ([(55000002, "1E+3")], ValueError, r'^readings\[0\]: not a number: "1E\+3"$'),
    ([(55000002, " 55_000_002.05 ")], ValueError, r'^readings\[0\]: not a number: " 55_000_002.05 "$'),
    ([(55000002, Decimal("sNaN"))], ValueError, r"^readings\[0\]: not a number: \"sNaN\"$"),
    ([(55000002, "55000002"), (60000000, "4294967296")], ValueError,
     r'^readings\[1\]: a measured value above 4294967295.999999 Hz: "4294967296"$'),
    ([(55000002, 10**30)], ValueError, r"^readings\[0\]: a measured value above 4294967295.999999 Hz"),
    ([(55000002, 0)], ValueError, r"^readings\[0\]: a measured value of 0"),
    ([(55000002, 55000002.05)], TypeError, r"^readings\[0\]: a measured value is"),
    ([(462812, "462812")], ValueError, r"^readings\[0\]: no plan exists below 462813 Hz$"),
    ([(55000002.9, "55000002")], TypeError, "integer"),
    ([("55000002", "55000002")], TypeError, "integer"),
    ([(True, "55000002")], TypeError, "integer"),
    ([(2**31, "55000002")], OverflowError, "32-bit"),
    ([], ValueError, "at least one reading"),
])
def test_calibration_refuses_what_it_cannot_read(readings, error, message):
    with pytest.raises(error, match=message):
        synthplan.calibrate(readings)


@pytest.mark.parametrize("rule", ["Nearest", "bogus", None, 1, ""])
def test_a_rule_is_one_of_the_two(rule):
    with pytest.raises(ValueError, match="^rule is"):
        synthplan.calibrate([(55000002, "55000002.05")], rule=rule)
    with pytest.raises(ValueError, match="^rule is"):
        synthplan.sweep([55000002], rule=rule)


@pytest.mark.parametrize("threads", [0, 65, 2**32, -1])
def test_threads_out_of_range_name_the_argument(threads):
    with pytest.raises(ValueError, match="^threads is a number of threads from 1 to 64"):
        synthplan.sweep([55000002], threads=threads)


def test_an_interrupt_arrives_while_a_sweep_runs():
    # SIGINT raised once the first block of 65,536 plans by the nearest rule
    # is made (a point of the work, not a moment): the sweep ends with
    # KeyboardInterrupt, the first block's rows made and the rest unmade,
    # cut short rather than raised once all is done.
    import signal
    block = 1 << 16
    values = np.arange(2000000000, 2000000000 + 4 * block, 1, dtype=np.int32)
    rows = np.zeros(values.size, dtype=synthplan.ROW_DTYPE)
    with pytest.raises(KeyboardInterrupt):
        synthplan._synthplan._sweep(synthplan.NOMINAL._board, values, rows, True, 1,
                                    signal_after_first_block=signal.SIGINT)
    assert (rows["ndiv"][:block] != 0).all()
    assert (rows["ndiv"][block:] == 0).all()
    # Without the signal the same call makes every row.
    synthplan._synthplan._sweep(synthplan.NOMINAL._board, values, rows, True, 1)
    assert (rows["ndiv"] != 0).all()


def test_an_interrupt_arrives_while_a_long_search_runs():
    # r1 1 to 8000 near 2^31 weighs up to some 6.6e7 settings, two parts:
    # SIGINT raised once the first is made ends the search there, one row,
    # a sweep's or a ranked one, or a hop table, with KeyboardInterrupt.
    import signal
    board = synthplan.NOMINAL._board
    limits = synthplan.Search((1, 8000))._limits()
    with pytest.raises(KeyboardInterrupt):
        synthplan._synthplan._search_plan(board, 2147483000, *limits, signal_after_first_part=signal.SIGINT)
    values = np.array([2147483000, 2147483001], dtype=np.int32)
    rows = np.zeros(values.size, dtype=synthplan._SEARCH_ROW_DTYPE)
    with pytest.raises(KeyboardInterrupt):
        synthplan._synthplan._search_sweep(board, values, rows, *limits, signal_after_first_part=signal.SIGINT)
    assert (rows["ndiv"] == 0).all()
    # The ranked search and a hop table over the whole counter the same way.
    ranked = np.zeros(5, dtype=synthplan._RANKED_ROW_DTYPE)
    with pytest.raises(KeyboardInterrupt):
        synthplan._synthplan._search_plans(board, 2147483000, *limits, ranked,
                                           signal_after_first_part=signal.SIGINT)
    hop_values = np.array([2000000000 * 10**6], dtype=np.int64)
    hop_rows = np.zeros(1, dtype=synthplan._HOP_ROW_DTYPE)
    whole = synthplan.Search((1, 65535))._limits()
    with pytest.raises(KeyboardInterrupt):
        synthplan._synthplan._hop_table(board, hop_values, hop_rows, True, *whole, None, None, None,
                                        signal_after_first_part=signal.SIGINT)
    # Without it, the parts make what the command makes.
    table = synthplan.hop_table([2000000000], search=synthplan.Search((1, 65535)))
    assert (table.r1, table.ndiv, table.worst_error_hz) == (11, 2048, 0.0)
    best = synthplan.NOMINAL.search_plans(2147483000, synthplan.Search((1, 8000)), 3)
    out = subprocess.run([SWEEP, "--nearest", "--r1-range", "1:8000", "--alternatives", "3", "2147483000",
                          "2147483000"], capture_output=True, check=True).stdout.decode().splitlines()
    assert [tuple(int(v) for v in line.split(",")[1:5]) for line in out[1:]] == \
        [(int(r["rank"]), int(r["r1"]), int(r["ndiv"]), int(r["ftw"])) for r in best]
    # Without the signal, the parts' choice is the command's.
    choice = synthplan.NOMINAL.search_plan(2147483000, synthplan.Search((1, 8000)))
    out = subprocess.run([SWEEP, "--nearest", "--r1-range", "1:8000", "2147483000", "2147483000"],
                         capture_output=True, check=True).stdout.decode().splitlines()
    desired, r1, ndiv, ftw = out[1].split(",")[:4]
    assert (int(r1), int(ndiv), int(ftw)) == (choice.r1, choice.plan.ndiv, choice.plan.ftw)


@pytest.mark.parametrize("values, options", [
    (np.arange(60000000, 61000000, 20011), ["--loop-bw", "10000", "--settle", "0.01"]),
    ([60000000, 60000001, 70000000, 70000001, 50000000], ["--loop-bw", "2000", "--settle", "0.5",
                                                          "--phase-margin", "60"]),
])
def test_settling_fields_are_the_sweeps_columns(values, options):
    # Each row's step from the row before, as synthplan-sweep --settle
    # writes it: the same six decimals, relock where the divider changes;
    # the first row's NaN, NaN and False.
    names = {"--loop-bw": "loop_bw_hz", "--settle": "settle_hz", "--phase-margin": "phase_margin_deg"}
    kwargs = {names[options[i]]: options[i + 1] for i in range(0, len(options), 2)}
    rows = synthplan.sweep(values, **kwargs)
    text = "".join(f"{v}\n" for v in values)
    out = subprocess.run([SWEEP, *options, "--list", "-"], input=text.encode(), capture_output=True,
                         check=True).stdout.decode().splitlines()
    assert out[0].endswith(",settle_us,overshoot_hz,relock")
    assert np.isnan(rows["settle_us"][0]) and np.isnan(rows["overshoot_hz"][0]) and not rows["relock"][0]
    for row, line in zip(rows[1:], out[2:]):
        settle_us, overshoot_hz, relock = line.split(",")[-3:]
        assert synthplan.fixed6(row["settle_us"]) == settle_us
        assert synthplan.fixed6(row["overshoot_hz"]) == overshoot_hz
        assert bool(row["relock"]) == (relock == "1")
    assert rows["relock"].any() and not rows["relock"][1:].all()


def test_a_hop_tables_settling_is_the_sweeps():
    values = [Decimal("144489000") + Decimal("1.464844") * i for i in range(5)]
    table = synthplan.hop_table(values, loop_bw_hz=10000, settle_hz="0.01", phase_margin_deg=40)
    assert table.rows.dtype.names[-3:] == ("settle_us", "overshoot_hz", "relock")
    out = subprocess.run([SWEEP, "--hop", "--loop-bw", "10000", "--settle", "0.01", "--phase-margin", "40",
                          "--tones", "144489000:1.464844:5"], capture_output=True, check=True)
    lines = out.stdout.decode().splitlines()[1:]
    assert np.isnan(table.rows["settle_us"][0]) and not table.rows["relock"].any()
    for row, line in zip(table.rows[1:], lines[1:]):
        settle_us, overshoot_hz, relock = line.split(",")[-3:]
        assert (synthplan.fixed6(row["settle_us"]), synthplan.fixed6(row["overshoot_hz"]), relock) == \
            (settle_us, overshoot_hz, "0")
    with pytest.raises(ValueError, match="^settle_hz needs loop_bw_hz, the loop's bandwidth$"):
        synthplan.hop_table(values, settle_hz="0.01")
    with pytest.raises(ValueError, match="^loop_bw_hz is the loop's for settle_hz here: give settle_hz$"):
        synthplan.hop_table(values, loop_bw_hz=10000)
    assert synthplan.hop_table(values).rows.dtype.names[-1] == "step_error_hz"


@pytest.mark.parametrize("kwargs, message", [
    (dict(settle_hz="0.01"), "^settle_hz needs loop_bw_hz, the loop's bandwidth$"),
    (dict(loop_bw_hz=10000, settle_hz="0"), '^settle_hz is not a tolerance above 0 Hz, up to 6 decimals: "0"$'),
    (dict(loop_bw_hz=10000, settle_hz="0.01", phase_margin_deg=90),
     '^phase_margin_deg is not a phase margin from 20 to 80 degrees, up to 2 decimals: "90"$'),
])
def test_settling_refusals_name_the_parameters(kwargs, message):
    with pytest.raises(ValueError, match=message):
        synthplan.sweep([60000000, 60000001], **kwargs)


def test_a_fit_as_the_command_writes_it():
    text = "55000002 55000002.052010\n60000000 60000000.1\n2147483000 2147483004.1\n"
    readings = [tuple(line.split()) for line in text.splitlines()]
    readings = [(int(d), m) for d, m in readings]
    fit = synthplan.fit_clock(readings, rule="nearest")
    run = subprocess.run([SWEEP, "--nearest", "--calibrate", "-"], input=text.encode(), capture_output=True,
                         check=True)
    out = run.stdout.decode().splitlines()
    whole, thousandths = divmod(fit.board.clock_millihertz, 1000)
    assert out[0] == f"--clock {whole}.{thousandths:03d}"
    assert fit.board == synthplan.calibrate(readings, rule="nearest")
    assert [",".join([str(r.desired)] + [str(v) for v in r[1:]]) for r in fit.rows] == out[2:]
    assert all(isinstance(v, Decimal) and v.as_tuple().exponent == -6 for r in fit.rows for v in r[1:])
    summary = run.stderr.decode()
    assert summary.startswith(f"synthplan-sweep: fitted clock {fit.board.clock_hz} Hz, "
                              f"{fit.offset_ppm:+} ppm ({fit.offset_ppb:+} ppb) from the board's 80000000.000 Hz;")
    assert fit.offset_ppm.as_tuple().exponent == -3 and fit.offset_ppb.as_tuple().exponent == -3
    slow = synthplan.fit_clock([(55000002, "55000001.9")])
    assert slow.offset_ppm < 0 and str(slow.offset_ppb).startswith("-")
    with pytest.raises(ValueError, match="^rule is"):
        synthplan.fit_clock(readings, rule="Nearest")


def test_the_board_says_its_clock_in_hertz():
    assert synthplan.NOMINAL.clock_hz == Decimal("80000000.000")
    assert str(synthplan.Board(ppb=2).clock_hz) == "80000000.160"
    assert "clock_hz='80000000.160'" in repr(synthplan.Board(ppb=2))


@pytest.mark.parametrize("values, error, message", [
    ([60000000, True], TypeError, "integers of hertz"),
    (np.array([True, False]), TypeError, "not bool"),
    ([60000000, 2**70], OverflowError, r"^desired\[1\] = 1180591620717411303424 is outside"),
    ([60000000, -2**70], OverflowError, r"^desired\[1\]"),
    ([60000000, 2**63], OverflowError, r"^desired\[1\]"),
    ([60000000, "60000000"], TypeError, "integers of hertz"),
])
def test_arrays_of_what_is_no_frequency(values, error, message):
    with pytest.raises(error, match=message):
        synthplan.sweep(values)
    for value in (True, np.True_):
        with pytest.raises(TypeError):
            synthplan.make_plan(value)


def test_shapes_and_a_callers_array():
    grid = np.arange(60000000, 60000012).reshape(3, 4)
    rows = synthplan.sweep(grid)
    assert rows.shape == (3, 4)
    assert rows.reshape(-1).tobytes() == synthplan.sweep(grid.reshape(-1)).tobytes()
    assert synthplan.sweep(np.int64(60000000)).shape == ()
    out = np.zeros(12, dtype=synthplan.ROW_DTYPE)
    assert synthplan.sweep(grid, out=out, rule="nearest") is out
    assert out.tobytes() == synthplan.sweep(grid.reshape(-1), rule="nearest").tobytes()
    for wrong in (np.zeros(11, dtype=synthplan.ROW_DTYPE), np.zeros(12), np.zeros((3, 4), dtype=synthplan.ROW_DTYPE),
                  np.zeros(24, dtype=synthplan.ROW_DTYPE)[::2], [0] * 12):
        with pytest.raises(ValueError, match="^out is"):
            synthplan.sweep(grid, out=wrong)


def test_every_public_name_is_documented_and_has_a_signature():
    import inspect
    assert sorted(synthplan.__all__) == sorted(n for n in dir(synthplan) if not n.startswith("_")) + ["__version__"] \
        or set(synthplan.__all__) - {"__version__"} == {n for n in dir(synthplan) if not n.startswith("_")}
    for name in ("os", "Decimal", "Fraction", "re", "operator"):
        assert not hasattr(synthplan, name), name
    for name in synthplan.__all__:
        thing = getattr(synthplan, name)
        if callable(thing) and name != "Plan":
            assert thing.__doc__ and len(thing.__doc__) > 40, name
            inspect.signature(thing)
    assert "OverflowError" in synthplan.make_plan.__doc__
    assert list(inspect.signature(synthplan.sweep).parameters) == [
        "desired", "board", "rule", "threads", "out", "search", "phase_bits", "loop_bw_hz", "max_loop_spur_dbc",
        "harmonics", "harmonic_dbc", "min_alias_offset_hz", "settle_hz", "phase_margin_deg", "layout"]
    assert synthplan.ROW_DTYPE.names == ("desired_hz", "ndiv", "ftw", "ddsout_hz", "pllout_hz", "error_hz", "in_band")
    assert synthplan.ROW_DTYPE.itemsize == 41


@pytest.mark.parametrize("document", ["README.md", "docs/python.md"])
def test_the_bench_script_runs_as_its_document_says(document):
    import contextlib
    import io
    text = open(os.path.join(os.path.dirname(__file__), "..", "..", document), encoding="utf-8").read()
    script = text[text.index("```python\n") + 10:]
    script = script[:script.index("```")]
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        exec(compile(script, document, "exec"), {})
    lines = printed.getvalue().splitlines()
    assert lines[0] == "Board(clock_hz='80000000.160', r1=23, base=10644691, center_khz=10700, bw_khz=110)"
    assert lines[-1].endswith(" Hz at worst")
    worst = synthplan.sweep(np.arange(50_000_000, 60_000_001, 25_000), synthplan.Board(ppb=2), rule="nearest")
    assert lines[-1] == synthplan.fixed6(abs(worst["error_hz"]).max()) + " Hz at worst"


def search_model(desired, r1_low, r1_high, pfd_mhz=None):
    """The search on the nominal board by brute force in exact integers: for
    each r1, every divider of its window whose words could be in band, both
    words around the exact one, in band as the DDS's double says and at
    least ftwbase, within the PFD range; the least |error| as a Fraction,
    then the smaller r1, the larger n, the smaller w."""
    m = 80_000_000_000
    best = None
    for r1 in range(r1_low, r1_high + 1):
        k = desired * r1 * 1000 * 2**32
        nc = desired * r1 // (1000 * 10700)
        # Words around the band's edges, 10,645,000 and 10,755,000 Hz.
        low_word, high_word = 10645000 * 1000 * 2**32 // m - 1, 10755000 * 1000 * 2**32 // m + 2
        first = max(1, nc - 32767, k // (m * (high_word + 1)))
        last = min(nc + 32768, 2**31 - 1, k // (m * (low_word - 1)) + 1)
        for n in range(first, last + 1):
            w = k // (m * n)
            for word in (w, w + 1):
                ddsout = float(Fraction(m * word, 1000 * 2**32))
                if not (10645000 <= ddsout <= 10755000 and 571482496 <= word <= 2**32 - 1):
                    continue
                if pfd_mhz and not pfd_mhz[0] <= Fraction(m * word, 2**32 * r1) <= pfd_mhz[1]:
                    continue
                key = (Fraction(abs(m * n * word - k), 2**32 * 1000 * r1), r1, -n, word)
                best = min(best, key) if best else key
    return best


@pytest.mark.parametrize("desired", [3000000, 5000000, 10000000, 59826086, 2147483000])
def test_the_search_is_the_model(desired):
    search = synthplan.Search(r1_range=(1, 32))
    choice = synthplan.NOMINAL.search_plan(desired, search)
    best = search_model(desired, 1, 32)
    assert best is not None and choice.reason is None
    assert (choice.r1, choice.plan.ndiv, choice.plan.ftw) == (best[1], -best[2], best[3])
    # The PFD range, exactly: C * w / (2^32 * 1000 * r1) Hz.
    limited = synthplan.Search((1, 32), pfd_range_hz=("400000", Decimal("470000.5")))
    best = search_model(desired, 1, 32, (400_000_000, 470_000_500))
    choice = synthplan.NOMINAL.search_plan(desired, limited)
    if best is None:
        assert choice.reason == "no setting in band and range has a PFD in 400000 to 470000.500 Hz"
        assert choice.r1 == 23 and fields(choice.plan) == fields(synthplan.NOMINAL.plan(desired))
    else:
        assert (choice.r1, choice.plan.ndiv, choice.plan.ftw) == (best[1], -best[2], best[3])


def test_the_search_is_the_sweeps_rows():
    search = synthplan.Search((1, 32), ndiv_range=(1, 150))
    options = ["--nearest", "--r1-range", "1:32", "--ndiv-range", "1:150"]
    listed = [3000000, 500000, 60000000, 2147483647, 5000000]
    out = subprocess.run([SWEEP, *options, "--list", "-"], input=("\n".join(map(str, listed)) + "\n").encode(),
                         capture_output=True, check=True).stdout.decode()
    rows = [line.split(",") for line in out.splitlines()[1:]]
    choices = [synthplan.NOMINAL.search_plan(d, search) for d in listed]
    assert [[str(c.plan.desired), str(c.r1), str(c.plan.ndiv), str(c.plan.ftw), synthplan.fixed6(c.plan.ddsout),
             synthplan.fixed6(c.plan.pllout), synthplan.fixed6(c.plan.pllout - c.plan.desired)]
            for c in choices] == rows
    assert choices[1].reason == "no setting puts the DDS in band"
    assert choices[3].reason == "no in-band setting has ndiv in 1 to 150"
    # sweep(search=) holds the same rows, the r1 after desired_hz; a band
    # (carried from one to the next) as well as a list.
    swept = synthplan.sweep(listed, rule="nearest", search=search)
    assert swept.dtype.names[:3] == ("desired_hz", "r1", "ndiv")
    assert [(int(r["r1"]), int(r["ndiv"]), int(r["ftw"])) for r in swept] == [
        (c.r1, c.plan.ndiv, c.plan.ftw) for c in choices]
    band = np.arange(2147480000, 2147483647, 3)
    carried = synthplan.sweep(band, rule="nearest", search=synthplan.Search((1, 32)))
    alone = [synthplan.NOMINAL.search_plan(int(d), synthplan.Search((1, 32))) for d in band[::97]]
    assert [(int(r["r1"]), int(r["ndiv"]), int(r["ftw"])) for r in carried[::97]] == [
        (c.r1, c.plan.ndiv, c.plan.ftw) for c in alone]


def test_alternatives_and_the_search_value():
    search = synthplan.Search((1, 32))
    ranked = synthplan.NOMINAL.search_plans(5000000, search, 5)
    assert ranked.dtype.names[:4] == ("desired_hz", "rank", "r1", "ndiv")
    assert 2 <= len(ranked) <= 5 and list(ranked["rank"]) == list(range(1, len(ranked) + 1))
    # r1 30 and ndiv 14 make what r1 15 and ndiv 7 make, and never stand.
    assert not any(r["r1"] == 30 and r["ndiv"] == 14 for r in ranked)
    first = synthplan.NOMINAL.search_plan(5000000, search)
    assert (int(ranked[0]["r1"]), int(ranked[0]["ftw"])) == (first.r1, first.plan.ftw)
    errors = [abs(Fraction(80_000_000_000 * int(r["ndiv"]) * int(r["ftw"]), 2**32 * 1000 * int(r["r1"])) - 5000000)
              for r in ranked]
    assert errors == sorted(errors)
    assert len(synthplan.NOMINAL.search_plans(500000, synthplan.Search((20, 23)), 5)) == 1
    assert repr(synthplan.Search((1, 32), (2, 9), (1, "2.5"))) == (
        "Search(r1_range=(1, 32), ndiv_range=(2, 9), pfd_range_hz=('1.000', '2.500'))")
    assert synthplan.Search((1, 32)) == synthplan.Search([1, 32]) != synthplan.Search((1, 31))
    assert len({synthplan.Search((1, 32)), synthplan.Search((1, 32))}) == 1


@pytest.mark.parametrize("make, error, message", [
    (lambda: synthplan.Search((0, 4)), ValueError, r"r1_range reaches outside 1 to 65535"),
    (lambda: synthplan.Search((5, 4)), ValueError, r"r1_range has low above high"),
    (lambda: synthplan.Search((1, True)), TypeError, r"r1_range is a pair of integers"),
    (lambda: synthplan.Search(7), TypeError, r"r1_range is a pair of integers"),
    (lambda: synthplan.Search((1, 2), ndiv_range=(1, 2**31)), ValueError, r"ndiv_range reaches outside"),
    (lambda: synthplan.Search((1, 2), pfd_range_hz=(0, 1)), ValueError, r"not above 0"),
    (lambda: synthplan.Search((1, 2), pfd_range_hz=(2, 1)), ValueError, r"low above high"),
    (lambda: synthplan.Search((1, 2), pfd_range_hz=("1.0001", 2)), ValueError, r"up to three decimals"),
    (lambda: synthplan.Search((1, 2), pfd_range_hz=(1.0, 2)), TypeError, r"hertz"),
    (lambda: synthplan.Board(base=100).search_plan(3000000, synthplan.Search((90, 100))), ValueError,
     r"r1_range reaches r1 100, and r1 must stay below the board's base, 100 Hz"),
    (lambda: synthplan.NOMINAL.search_plan(462812, synthplan.Search((1, 2))), ValueError, r"no plan exists below"),
    (lambda: synthplan.NOMINAL.search_plan(3000000, (1, 32)), TypeError, r"synthplan.Search"),
    (lambda: synthplan.NOMINAL.search_plans(3000000, synthplan.Search((1, 2)), 101), ValueError, r"k is"),
    (lambda: synthplan.NOMINAL.search_plans(3000000, synthplan.Search((1, 2)), np.True_), ValueError, r"k is"),
    (lambda: synthplan.Search({1: 0, 32: 0}), TypeError, r"r1_range is a pair of integers"),
    (lambda: synthplan.Search({1, 32}), TypeError, r"r1_range is a pair of integers"),
    (lambda: synthplan.Search("13"), TypeError, r"r1_range is a pair of integers"),
    (lambda: synthplan.Search((np.True_, 32)), TypeError, r"r1_range is a pair of integers"),
    (lambda: synthplan.NOMINAL.nearest_alias(10**30, 16), ValueError, r"a word from 1 to 4294967295"),
    (lambda: synthplan.NOMINAL.nearest_alias(572662306, -10**30), ValueError, r"2 to 64 harmonics"),
    (lambda: synthplan.sweep([3000000], search=synthplan.Search((1, 2))), ValueError, r'rule="nearest"'),
])
def test_search_errors(make, error, message):
    with pytest.raises(error, match=message):
        make()


def test_search_takes_numpy_integers():
    search = synthplan.Search(np.array([1, 32]))
    assert search == synthplan.Search((np.int16(1), np.uint64(32))) == synthplan.Search((1, 32))
    rows = synthplan.NOMINAL.search_plans(3000000, search, np.int64(3))
    assert len(rows) == 3 and list(rows["rank"]) == [1, 2, 3]


def spur_texts(rows, names):
    """The spur and alias fields of rows as the sweep's CSV writes them: an
    empty field for NaN or an alias_harmonic of 0."""
    def text(name, value):
        if name == "alias_harmonic":
            return "" if value == 0 else str(value)
        if np.isnan(value):
            return ""
        return format(value, ".2f") if name.endswith("dbc") else synthplan.fixed6(value)
    return [[text(name, r[name]) for name in names] for r in rows]


SPUR_FIELDS = ["spur_offset_hz", "spur_dbc", "loop_spur_offset_hz", "loop_spur_dbc"]
ALIAS_FIELDS = ["alias_harmonic", "alias_offset_hz", "loop_alias_dbc"]


@pytest.mark.parametrize("options, kwargs, names", [
    (["--phase-bits", "14"], dict(phase_bits=14), SPUR_FIELDS),
    (["--phase-bits", "12", "--loop-bw", "20000.5"], dict(phase_bits=12, loop_bw_hz="20000.5"), SPUR_FIELDS),
    (["--harmonics", "16"], dict(harmonics=16), ALIAS_FIELDS[:2]),
    (["--harmonics", "64", "--loop-bw", "10000", "--harmonic-dbc", "-60.25"],
     dict(harmonics=64, loop_bw_hz=10000, harmonic_dbc=Decimal("-60.25")), ALIAS_FIELDS),
    (["--phase-bits", "14", "--harmonics", "16", "--loop-bw", "10000", "--harmonic-dbc", "-60"],
     dict(phase_bits=14, harmonics=16, loop_bw_hz=Fraction(10000), harmonic_dbc=-60), SPUR_FIELDS + ALIAS_FIELDS),
])
@pytest.mark.parametrize("rule", ["ordinary", "nearest"])
def test_spur_and_alias_fields_are_the_sweeps(options, kwargs, names, rule):
    nearest = ["--nearest"] if rule == "nearest" else []
    band = np.arange(59820000, 59832000, 3)
    rows = synthplan.sweep(band, rule=rule, **kwargs)
    assert list(rows.dtype.names) == list(synthplan.ROW_DTYPE.names) + names
    sweep_rows = rows_of([*nearest, *options, "59820000", "59831999", "3"])
    assert [a + b for a, b in zip(as_texts(rows), spur_texts(rows, names))] == sweep_rows
    listed = [60000000, 462813, 2147483647, 59826086]
    rows = synthplan.sweep(listed, rule=rule, board=synthplan.Board(clock_hz="80000000.160"), **kwargs)
    sweep_rows = rows_of([*nearest, "--clock", "80000000.160", *options, "--list", "-"],
                         "\n".join(map(str, listed)) + "\n")
    assert [a + b for a, b in zip(as_texts(rows), spur_texts(rows, names))] == sweep_rows


def test_the_limits_are_the_sweeps():
    band = np.arange(59826000, 59826200)
    limited = synthplan.sweep(band, rule="nearest", harmonics=16, min_alias_offset_hz=20000)
    assert as_texts(limited) == [row[:7] for row in rows_of(
        ["--nearest", "--harmonics", "16", "--min-alias-offset", "20000", "59826000", "59826199"])]
    moved = 0
    for row in limited[::17]:
        plan = synthplan.NOMINAL.nearest_plan(int(row["desired_hz"]), harmonics=16, min_alias_offset_hz=20000)
        assert (plan.ndiv, plan.ftw) == (row["ndiv"], row["ftw"])
        moved += plan.ftw != synthplan.NOMINAL.nearest_plan(int(row["desired_hz"])).ftw
        assert abs(synthplan.NOMINAL.nearest_alias(plan.ftw, 16).offset_hz) > 20000
    assert moved > 0
    spur = synthplan.NOMINAL.nearest_plan(2147483011, phase_bits=14, loop_bw_hz=20000, max_loop_spur_dbc=-100)
    assert (spur.ndiv, spur.ftw) == (4621, 573840873)


def test_worst_spur_and_nearest_alias_are_the_sweeps_columns():
    board = synthplan.NOMINAL
    # The README's crossing: the 14th and 16th harmonics 137 words either
    # side of the carrier, the smaller order named.
    alias = board.nearest_alias(572662297, 16)
    assert alias == synthplan.Alias(14, 137 * 80e6 / 2**32) and alias.offset_hz == 2.551823854446411
    assert board.nearest_alias(2**30, 3) == (3, 0.0)
    rows = rows_of(["--phase-bits", "14", "--loop-bw", "20000", "--harmonics", "16", "2147483000", "2147483020"])
    for row in rows:
        ftw = int(row[2])
        at_dds = board.worst_spur(ftw, 14)
        assert [synthplan.fixed6(at_dds.offset_hz), format(at_dds.dbc, ".2f")] == row[7:9]
        in_loop = board.worst_spur(ftw, 14, 20000)
        assert synthplan.fixed6(in_loop.offset_hz) == row[9]
        alias = board.nearest_alias(ftw, 16)
        assert [str(alias.harmonic), synthplan.fixed6(alias.offset_hz)] == row[11:13]
    assert board.worst_spur(2**20, 12) is None  # no bit dropped


@pytest.mark.parametrize("kwargs, error, message", [
    # The sweep's rules in the package's parameters.
    (dict(harmonics=1), ValueError, "^harmonics is not a number of harmonics from 2 to 64"),
    (dict(harmonics=16, harmonic_dbc=-60), ValueError,
     "^harmonic_dbc is the level of the aliases in the loop: give harmonics and loop_bw_hz$"),
    (dict(harmonics=16, min_alias_offset_hz=10), ValueError,
     '^min_alias_offset_hz limits the nearest rule.s harmonic aliases: give rule="nearest" and harmonics$'),
    (dict(loop_bw_hz=10), ValueError, "^loop_bw_hz needs phase_bits, harmonics or settle_hz$"),
    (dict(phase_bits=14, loop_bw_hz=20000, max_loop_spur_dbc=-80), ValueError,
     '^max_loop_spur_dbc limits the nearest rule.s in-loop spur: give rule="nearest", phase_bits and loop_bw_hz$'),
    (dict(phase_bits=33), ValueError, '^phase_bits is not a phase width from 1 to 32 bits: "33"$'),
    (dict(harmonics=16, loop_bw_hz=1.5), TypeError, "loop_bw_hz is an int, a str, a Decimal or a Fraction"),
    (dict(phase_bits=14, loop_bw_hz=Fraction(1, 3)), ValueError, "loop_bw_hz has more than 6 decimals"),
    (dict(harmonics=16, search=synthplan.Search((1, 32))), ValueError, "no search"),
])
def test_spur_and_alias_options_refused(kwargs, error, message):
    rule = "nearest" if "search" in kwargs else "ordinary"
    with pytest.raises(error, match=message):
        synthplan.sweep([60000000], rule=rule, **kwargs)
    with pytest.raises(ValueError):
        synthplan.NOMINAL.nearest_alias(0, 16)
    with pytest.raises(ValueError):
        synthplan.NOMINAL.worst_spur(5, 33)


def test_hop_tables_are_the_sweeps():
    tones = ["144489000", "144489001.464844", Decimal("144489002.929688"), Fraction(144489004394532, 10**6)]
    table = synthplan.hop_table(tones)
    assert (table.r1, table.ndiv) == (23, 310)
    assert table.rows.dtype.names == ("desired_microhertz", "ndiv", "ftw", "ddsout_hz", "pllout_hz", "error_hz",
                                      "in_band", "step_error_hz")
    rows = rows_of(["--hop", "--tones", "144489000:1.464844:4"])  # with --in-band
    for r, row in zip(table.rows, rows):
        desired = f"{r['desired_microhertz'] // 10**6}.{r['desired_microhertz'] % 10**6:06d}"
        step = "" if np.isnan(r["step_error_hz"]) else synthplan.fixed6(r["step_error_hz"])
        assert [desired, str(r["ndiv"]), str(r["ftw"]), synthplan.fixed6(r["ddsout_hz"]),
                synthplan.fixed6(r["pllout_hz"]), synthplan.fixed6(r["error_hz"]), "1" if r["in_band"] else "0",
                step] == row
    # The worst exact error is the row missed most, as its six decimals say.
    worst = table.rows["error_hz"][np.argmax(abs(table.rows["error_hz"]))]
    assert synthplan.fixed6(table.worst_error_hz) == synthplan.fixed6(worst) == "-0.080277"
    # At 14,097,100 Hz the board's r1 holds none; the search finds one.
    low = [14097100, "14097101.464844"]
    # The hint names the package's own parameter, not the command's option.
    with pytest.raises(ValueError, match=r"^no divider puts any of the set in band at r1 23; a search over r1 "
                                         r"\(search=Search\(r1_range=\.\.\.\)\) may find one$"):
        synthplan.hop_table(low)
    assert synthplan.hop_table(low, search=synthplan.Search((1, 32))).r1 == 16
    with pytest.raises(ValueError, match="no one divider holds the set"):
        synthplan.hop_table([60000000, 61000000])


@pytest.mark.parametrize("desired, error, message", [
    ([60000000.5], TypeError, "not float"),
    (["60000000.1234567"], ValueError, "more than 6 decimals"),
    (["6e7"], ValueError, "not hertz in digits with up to 6 decimals"),
    ([Fraction(1, 3)], ValueError, "more than 6 decimals"),
    ([100], ValueError, "no plan exists below 462813 Hz"),
    ([-10**30], ValueError, "no plan exists below 462813 Hz: desired\\[0\\]"),
    ([10**30], ValueError, "^desired\\[0\\] is above 2147483647 Hz$"),
    ([60000000, "2147483647.000001"], ValueError, "^desired\\[1\\] is above 2147483647 Hz$"),
    ([], ValueError, "1 to 1048576"),
])
def test_hop_table_refuses(desired, error, message):
    with pytest.raises(error, match=message):
        synthplan.hop_table(desired)


def _scipy_settling(loop_bw_hz, step_hz, tolerance_hz, phase_margin_deg, end):
    """The same closed loop's step response by scipy, its last crossing of
    the tolerance read off a grid of 1/1000 of 1 / wc up to end (in that
    time): a model apart from the library."""
    import math
    signal = pytest.importorskip("scipy.signal")
    k = math.tan(math.pi / 4 + math.radians(phase_margin_deg) / 2)
    x = np.linspace(0, end, int(end * 1000) + 1)
    _, y = signal.step(signal.lti([k, 1], [1, k, k, 1]), T=x)
    outside = np.nonzero(np.abs(1 - y) > tolerance_hz / abs(step_hz))[0]
    if outside.size == 0:
        return 0.0
    i = outside[-1]
    a, b = abs(1 - y[i]) - tolerance_hz / abs(step_hz), abs(1 - y[i + 1]) - tolerance_hz / abs(step_hz)
    return (x[i] + (x[i + 1] - x[i]) * a / (a - b)) / (2 * math.pi * loop_bw_hz)


@pytest.mark.parametrize("loop_bw_hz, step_hz, tolerance_hz, phase_margin_deg", [
    (10_000, 1.506313, 0.01, 45), (100, 1.506313, 0.01, 45), (20_000, -2_000.0, 0.5, 30),
    (5_000, 1e6, 1e-3, 53.13), (1_000, 37.5, 0.01, 75.5)])
def test_settle_is_the_loops_step_response(loop_bw_hz, step_hz, tolerance_hz, phase_margin_deg):
    import math
    seconds = synthplan.settle(loop_bw_hz, step_hz, tolerance_hz, phase_margin_deg)
    assert isinstance(seconds, float)
    end = seconds * 2 * math.pi * loop_bw_hz + 30
    assert seconds == pytest.approx(_scipy_settling(loop_bw_hz, step_hz, tolerance_hz, phase_margin_deg, end),
                                    rel=1e-6)


def test_settle_takes_arrays_and_refuses_what_the_library_does():
    steps = np.array([[1.506313, -1.506313], [0.005, 1.506313 * 2]])
    seconds = synthplan.settle(10_000, steps, 0.01)
    assert seconds.shape == (2, 2)
    assert seconds[0, 0] == seconds[0, 1] == synthplan.settle(10_000, 1.506313, 0.01)
    assert seconds[1, 0] == 0
    assert seconds[1, 1] == synthplan.settle(10_000, 1.506313, 0.005)
    for arguments, error, words in [
            ((0, 1.0, 0.01), ValueError, "loop_bw_hz is not above 0"),
            ((float("inf"), 1.0, 0.01), ValueError, "loop_bw_hz is not above 0"),
            ((1000, 1.0, 0), ValueError, "tolerance_hz is not above 0"),
            ((1000, 1.0, 0.01, 19.5), ValueError, "phase_margin_deg is outside 20 to 80"),
            ((1000, 1.0, 0.01, float("nan")), ValueError, "phase_margin_deg is outside 20 to 80"),
            ((1000, [1.0, float("nan")], 0.01), ValueError, r"step_hz\[1\] is not a finite number"),
            ((True, 1.0, 0.01), TypeError, "loop_bw_hz is a number"),
            (("1000", 1.0, 0.01), TypeError, "loop_bw_hz is a number")]:
        with pytest.raises(error, match=words):
            synthplan.settle(*arguments)
