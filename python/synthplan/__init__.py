"""synthplan: the settings of a DDS-driven PLL synthesizer, exact.

A direct digital synthesizer (32-bit phase accumulator) drives a
phase-locked loop whose output is the DDS output times ndiv / r1. For a
desired PLL output in whole hertz, synthplan chooses the feedback divider
ndiv and the DDS tuning word ftw, and works out the frequencies they really
give, to the microhertz and the same on every CPU: the library of the
synthplan commands, the firmware and the page.
"""
import operator as _operator
import os as _os
import re as _re
from decimal import Decimal as _Decimal
from fractions import Fraction as _Fraction

from collections import namedtuple as _namedtuple

import numpy as _np

from . import _synthplan
from ._synthplan import Plan

__version__ = _synthplan.version
__all__ = ["Board", "CalibrationRow", "ClockFit", "NOMINAL", "Plan", "ROW_DTYPE", "calibrate", "fit_clock",
           "fixed6", "make_plan", "sweep", "__version__"]


def _integer(desired):
    """desired as the extension takes it: a numpy bool, which numpy lets
    pass for an integer, is refused as Python's bool is."""
    if isinstance(desired, _np.bool_):
        raise TypeError("a desired frequency is an integer of hertz, not bool")
    return desired


def make_plan(desired):
    """The plan for desired (an integer of hertz) on the nominal board, by the
    ordinary rule, as synthplan plans it: a Plan with the settings (ndiv,
    ftw) and the frequencies they give (ddsout, pllout).

    Raises TypeError for anything that is not an integer (a bool, a float, a
    str, an array), OverflowError outside the signed 32-bit range, and
    ValueError ("no plan exists below 462813 Hz") where there is no plan; an
    error raised by the value's own __index__ goes on as it is."""
    return _synthplan.make_plan(_integer(desired))


def fixed6(value):
    """value (a float) with exactly six decimals, as synthplan writes every
    frequency: correctly rounded, an exact tie to even, as "%.6f" does in
    the C locale."""
    return _synthplan.fixed6(value)


_PLAIN_DECIMAL = _re.compile(r"[0-9]+(\.[0-9]+)?")


def _exact_text(value, decimals):
    """A finite, non-negative Decimal as synthplan-sweep's readers take it,
    digits and at most `decimals` decimals, where its value has no more
    (trailing zeros and exponents aside); None where it has."""
    scaled = value.scaleb(decimals)
    if value < 0 or scaled != scaled.to_integral_value():
        return None
    whole, fraction = divmod(int(scaled), 10**decimals)
    return f"{whole}.{fraction:0{decimals}d}"


def _clock_text(clock_hz):
    """The clock as synthplan-sweep's --clock reads it: hertz with up to
    three decimals, from an integer, a str of plain decimal digits, a
    Decimal or a Fraction, each read by its value (trailing zeros and a
    Decimal's exponent aside); what is not such a value goes to the sweep's
    reader as it is, which names what is wrong with it."""
    if clock_hz is None:
        return None
    if isinstance(clock_hz, (bool, float)):
        raise TypeError("clock_hz is an int, a str, a Decimal or a Fraction of hertz")
    if isinstance(clock_hz, str):
        if _PLAIN_DECIMAL.fullmatch(clock_hz):
            return _exact_text(_Decimal(clock_hz), 3) or clock_hz
        return clock_hz
    if isinstance(clock_hz, _Decimal):
        if not clock_hz.is_finite():
            raise ValueError(f'clock_hz is not hertz with up to three decimals: "{clock_hz}"')
        return _exact_text(clock_hz, 3) or format(clock_hz, "f")
    if isinstance(clock_hz, _Fraction):
        millihertz = clock_hz * 1000
        if millihertz.denominator != 1 or millihertz < 0:
            raise ValueError(f"clock_hz as a Fraction is a whole number of millihertz: {clock_hz}")
        whole, thousandths = divmod(millihertz.numerator, 1000)
        return f"{whole}.{thousandths:03d}"
    try:
        return str(_operator.index(clock_hz))  # a numpy integer, say
    except TypeError:
        raise TypeError("clock_hz is an int, a str, a Decimal or a Fraction of hertz") from None


class Board:
    """A board as it really is: its DDS clock as measured (clock_hz: an
    integer, a str of plain decimal digits, a Decimal or a Fraction of hertz,
    up to three decimals; or its error in parts per billion, ppb, + fast),
    its PLL reference divider r1, the floor of the divider choice (base, Hz)
    and its DDS band (center_khz, bw_khz). Integers may be numpy's.

    The bounds are synthplan-sweep's, and so are the words of the
    ValueError for a board outside them, each option named as its
    parameter here; TypeError for a value of another kind."""

    def __init__(self, clock_hz=None, ppb=None, r1=23, base=10644691, center_khz=10700, bw_khz=110):
        self._board = _synthplan._board(_clock_text(clock_hz), ppb, r1, base, center_khz, bw_khz)

    @property
    def clock_hz(self):
        """The DDS clock, Hz, as a Decimal with three decimals."""
        whole, thousandths = divmod(self.clock_millihertz, 1000)
        return _Decimal(f"{whole}.{thousandths:03d}")

    @property
    def clock_millihertz(self):
        """The DDS clock, mHz, an integer."""
        return self._board.clock_millihertz

    @property
    def r1(self):
        """The PLL's reference divider."""
        return self._board.r1

    @property
    def base(self):
        """The floor of the divider choice, Hz."""
        return self._board.ddsbase

    @property
    def center_khz(self):
        """The DDS band's centre, kHz."""
        return self._board.ddscenter

    @property
    def bw_khz(self):
        """The DDS band's width, kHz."""
        return self._board.ddsbw

    @property
    def lowest_desired(self):
        """The smallest desired frequency with a plan on this board, Hz."""
        return self._board.lowest_desired

    def plan(self, desired):
        """The plan for desired (an integer of hertz) on this board by the
        ordinary rule; the errors of make_plan, ValueError below this
        board's lowest."""
        return self._board.plan(_integer(desired))

    def nearest_plan(self, desired):
        """The plan for desired by the nearest rule: of the settings this
        board makes with its DDS in band, the one closest to desired,
        exactly; the ordinary plan where none is in band. The errors of
        make_plan."""
        return self._board.nearest_plan(_integer(desired))

    def in_band(self, plan):
        """Whether the plan's DDS output lies in this board's band, edges
        included."""
        return self._board.in_band(plan)

    def __eq__(self, other):
        return isinstance(other, Board) and self._key() == other._key()

    def __hash__(self):
        return hash(self._key())

    def _key(self):
        return (self.clock_millihertz, self.base, self.r1, self.center_khz, self.bw_khz)

    def __repr__(self):
        whole, thousandths = divmod(self.clock_millihertz, 1000)
        return (f"Board(clock_hz='{whole}.{thousandths:03d}', r1={self.r1}, base={self.base}, "
                f"center_khz={self.center_khz}, bw_khz={self.bw_khz})")


NOMINAL = Board()

# The rows of sweep, field for field the columns of synthplan-sweep's CSV,
# as the extension lays them out.
ROW_DTYPE = _np.dtype([tuple(field) for field in _synthplan._row_fields])


# As many as synthplan-sweep's --jobs takes.
_THREADS_MAX = 64


def _desired_values(desired):
    """desired as an array of integers, its shape kept: TypeError for any
    value that is not an integer (a bool or a float among them),
    OverflowError naming the first outside the signed 32-bit range."""
    values = _np.asarray(desired)
    if not isinstance(desired, _np.ndarray):
        # numpy would take a bool among integers for 0 or 1, and integers
        # beyond 64 bits for floats: look first.
        kinds = set(map(type, _np.asarray(desired, dtype=object).reshape(-1)))
        if any(issubclass(kind, (bool, _np.bool_)) for kind in kinds):
            raise TypeError("desired frequencies are integers of hertz, not bool")
        if values.dtype.kind not in "iuO" and all(issubclass(kind, (int, _np.integer)) for kind in kinds):
            values = _np.asarray(desired, dtype=object)
    if values.dtype.kind == "O":
        flat = values.reshape(-1)
        for i, value in enumerate(flat):
            if isinstance(value, (bool, _np.bool_)) or not isinstance(value, (int, _np.integer)):
                raise TypeError(f"desired frequencies are integers of hertz, not {type(value).__name__}: "
                                f"desired[{i}]")
            if not -2**31 <= int(value) <= 2**31 - 1:
                raise OverflowError(f"desired[{i}] = {value} is outside the signed 32-bit range")
        return _np.array([int(v) for v in flat], dtype=_np.int64).reshape(values.shape)
    if values.size and values.dtype.kind not in "iu":
        raise TypeError(f"desired frequencies are integers of hertz, not {values.dtype}")
    return values


def sweep(desired, board=None, rule="ordinary", threads=None, out=None):
    """The plans of every desired frequency (any integer array-like) on board
    (the nominal one by default), by rule ("ordinary" or "nearest"), as a
    structured array of ROW_DTYPE of desired's shape: bit for bit the values
    of synthplan-sweep's rows. Planned with the GIL released, on threads (by
    default as many as the CPUs, at most 4; at most 64); Ctrl-C stops it.

    out, where given, is filled and returned instead of a new array: 1-D, of
    ROW_DTYPE, C-contiguous, desired's size long; after an error its
    contents are unspecified. A bench loop that sweeps again and again pays
    for the new array's memory once.

    Raises TypeError for values that are not integers, OverflowError
    (naming the first) outside the signed 32-bit range, ValueError (naming
    the first) below the board's lowest, and for a rule, threads or out
    that is not one of the above."""
    if board is None:
        board = NOMINAL
    if not isinstance(board, Board):
        raise TypeError("board is a synthplan.Board")
    if rule not in ("ordinary", "nearest"):
        raise ValueError(f'rule is "ordinary" or "nearest", not {rule!r}')
    values = _desired_values(desired)
    shape = values.shape
    values = values.reshape(-1)
    if values.size:
        wide = values.astype(_np.int64) if values.dtype != _np.uint64 else values
        outside = _np.flatnonzero((wide < -2**31) | (wide > 2**31 - 1))
        if outside.size:
            i = int(outside[0])
            raise OverflowError(f"desired[{i}] = {values[i]} is outside the signed 32-bit range")
        low = _np.flatnonzero(wide < board.lowest_desired)
        if low.size:
            i = int(low[0])
            raise ValueError(f"{_synthplan._no_plan(board._board)}: desired[{i}] = {values[i]}")
    if threads is None:
        threads = min(_os.cpu_count() or 1, 4)
    if not isinstance(threads, int) or isinstance(threads, bool) or not 1 <= threads <= _THREADS_MAX:
        raise ValueError(f"threads is a number of threads from 1 to {_THREADS_MAX}: {threads!r}")
    if out is None:
        rows = _np.empty(values.size, dtype=ROW_DTYPE)
    else:
        if (not isinstance(out, _np.ndarray) or out.dtype != ROW_DTYPE or out.ndim != 1
                or out.size != values.size or not out.flags["C_CONTIGUOUS"] or not out.flags["WRITEABLE"]):
            raise ValueError(f"out is a writable 1-D C-contiguous array of ROW_DTYPE and {values.size} rows")
        rows = out
    _synthplan._sweep(board._board, _np.ascontiguousarray(values, dtype=_np.int32), rows,
                      rule == "nearest", threads)
    return rows if out is not None or len(shape) == 1 else rows.reshape(shape)


_MEASURED_MAX = _Decimal("4294967295.999999")


def _microhertz(measured, i):
    """Reading i's measured output in hertz (an integer, a str of plain
    decimal digits or a Decimal, with up to six decimals by its value) as
    whole microhertz, exactly; else the error in synthplan-sweep's words,
    naming the reading."""
    if isinstance(measured, (bool, float)) or not isinstance(measured, (int, str, _Decimal)):
        try:
            measured = _operator.index(measured)
        except TypeError:
            raise TypeError(f"readings[{i}]: a measured value is an int, a str or a Decimal of hertz, "
                            f"not {type(measured).__name__}") from None

    def refused(why):
        return ValueError(f'readings[{i}]: {why}: "{measured}"')

    if isinstance(measured, str):
        if not _PLAIN_DECIMAL.fullmatch(measured):
            raise refused("not a number")
        value = _Decimal(measured)
    elif isinstance(measured, _Decimal):
        if not measured.is_finite():
            raise refused("not a number")
        value = measured
    else:
        value = _Decimal(measured)
    if value > _MEASURED_MAX:
        raise refused("a measured value above 4294967295.999999 Hz")
    if value < 0:
        raise refused("not a number")
    text = _exact_text(value, 6)
    if text is None:
        raise refused("more than 6 decimals")
    micro = int(text.replace(".", ""))
    if micro == 0:
        raise refused("a measured value of 0")
    return micro


def _readings_of(readings, board, rule):
    """The readings' desired values and measured microhertz, the board
    checked and the rule one of the two."""
    if board is None:
        board = NOMINAL
    if not isinstance(board, Board):
        raise TypeError("board is a synthplan.Board")
    if rule not in ("ordinary", "nearest"):
        raise ValueError(f'rule is "ordinary" or "nearest", not {rule!r}')
    desired, measured = [], []
    for i, (planned, reading) in enumerate(readings):
        desired.append(_integer(planned))
        measured.append(_microhertz(reading, i))
    return board, desired, measured


def _with_clock(board, millihertz):
    return Board(clock_hz=_Fraction(millihertz, 1000), r1=board.r1, base=board.base,
                 center_khz=board.center_khz, bw_khz=board.bw_khz)


def calibrate(readings, board=None, rule="ordinary"):
    """The board as it really is, from counter readings: each (desired,
    measured), the frequency that was planned on board by rule ("ordinary"
    or "nearest") and the output measured for it. The clock is fitted
    exactly, as synthplan-sweep --calibrate fits it, and the board comes
    back with it. A desired value is an integer as make_plan takes it, with
    its errors; a measured one an int, a str of plain decimal digits or a
    Decimal of hertz, up to six decimals, ValueError in the command's words
    otherwise, naming the reading."""
    board, desired, measured = _readings_of(readings, board, rule)
    return _with_clock(board, _synthplan._fit(board._board, desired, measured, rule == "nearest"))


CalibrationRow = _namedtuple("CalibrationRow", "desired measured expected residual_hz residual_ppb")
CalibrationRow.__doc__ = """One reading's row of synthplan-sweep --calibrate: the desired frequency
planned (an int), the output measured, what the fitted clock makes of the
plan, and what is left, in Hz and in ppb: each a Decimal of six decimals,
exactly the command's."""


class ClockFit:
    """A clock fitted to counter readings, as synthplan-sweep --calibrate
    fits it and says of it: the board with the fitted clock (board), its
    offset from the clock of the board the readings were planned on
    (offset_ppm, offset_ppb: Decimals of three decimals, as the command's
    summary line prints them), and a row a reading (rows)."""

    def __init__(self, board, offset_ppm, offset_ppb, rows):
        self.board = board
        self.offset_ppm = offset_ppm
        self.offset_ppb = offset_ppb
        self.rows = rows

    def __repr__(self):
        return (f"ClockFit(board={self.board!r}, offset_ppm=Decimal('{self.offset_ppm}'), "
                f"offset_ppb=Decimal('{self.offset_ppb}'), rows=[{len(self.rows)} rows])")


def fit_clock(readings, board=None, rule="ordinary"):
    """The fit of calibrate, with what synthplan-sweep --calibrate writes of
    it: a ClockFit with the board, the clock's offset from board's, and a
    CalibrationRow a reading. The same readings, rules and errors as
    calibrate."""
    board, desired, measured = _readings_of(readings, board, rule)
    millihertz, text, ppm, ppb = _synthplan._calibration(board._board, desired, measured, rule == "nearest")
    rows = []
    for line in text.splitlines()[1:]:
        planned, *fields = line.split(",")
        rows.append(CalibrationRow(int(planned), *(_Decimal(field) for field in fields)))
    return ClockFit(_with_clock(board, millihertz), _Decimal(ppm), _Decimal(ppb), rows)
