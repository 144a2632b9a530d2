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

import numpy as _np

from . import _synthplan
from ._synthplan import Plan, fixed6, make_plan

__version__ = _synthplan.version
__all__ = ["Board", "NOMINAL", "Plan", "ROW_DTYPE", "calibrate", "fixed6", "make_plan", "sweep", "__version__"]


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
    """A board as it really is: its DDS clock as measured (clock_hz, or its
    error in parts per billion, ppb), its PLL reference divider r1, the
    floor of the divider choice (base, Hz) and its DDS band (kHz). The
    bounds are synthplan-sweep's, and so are the words of the ValueError
    for a board outside them."""

    def __init__(self, clock_hz=None, ppb=None, r1=23, base=10644691, center_khz=10700, bw_khz=110):
        self._board = _synthplan._board(_clock_text(clock_hz), ppb, r1, base, center_khz, bw_khz)

    @property
    def clock_millihertz(self):
        return self._board.clock_millihertz

    @property
    def r1(self):
        return self._board.r1

    @property
    def base(self):
        return self._board.ddsbase

    @property
    def center_khz(self):
        return self._board.ddscenter

    @property
    def bw_khz(self):
        return self._board.ddsbw

    @property
    def lowest_desired(self):
        """The smallest desired frequency with a plan on this board, Hz."""
        return self._board.lowest_desired

    def plan(self, desired):
        """The plan for desired on this board; ValueError below its lowest."""
        return self._board.plan(desired)

    def nearest_plan(self, desired):
        """The in-band setting closest to desired, exactly (the nearest rule)."""
        return self._board.nearest_plan(desired)

    def in_band(self, plan):
        """Whether the plan's DDS output lies in this board's band, edges included."""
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

# The rows of sweep, field for field the columns of synthplan-sweep's CSV.
ROW_DTYPE = _np.dtype([("desired_hz", "<i4"), ("ndiv", "<i4"), ("ftw", "<i8"), ("ddsout_hz", "<f8"),
                       ("pllout_hz", "<f8"), ("error_hz", "<f8"), ("in_band", "?")])


# As many as synthplan-sweep's --jobs takes.
_THREADS_MAX = 64


def sweep(desired, board=None, rule="ordinary", threads=None):
    """The plans of every desired frequency (any integer array-like) on board
    (the nominal one by default), by rule ("ordinary" or "nearest"), as a
    structured array of ROW_DTYPE: bit for bit the values of
    synthplan-sweep's rows. Planned with the GIL released, on threads (by
    default as many as the CPUs, at most 4)."""
    if board is None:
        board = NOMINAL
    if not isinstance(board, Board):
        raise TypeError("board is a synthplan.Board")
    if rule not in ("ordinary", "nearest"):
        raise ValueError(f'rule is "ordinary" or "nearest", not {rule!r}')
    values = _np.asarray(desired)
    if values.dtype.kind not in "iu" and values.size:
        raise TypeError(f"desired frequencies are integers of hertz, not {values.dtype}")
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
    rows = _np.empty(values.size, dtype=ROW_DTYPE)
    _synthplan._sweep(board._board, _np.ascontiguousarray(values, dtype=_np.int32), rows,
                      rule == "nearest", threads)
    return rows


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


def calibrate(readings, board=None, rule="ordinary"):
    """The board as it really is, from counter readings: each (desired,
    measured), the frequency that was planned on board by rule ("ordinary"
    or "nearest") and the output measured for it. The clock is fitted
    exactly, as synthplan-sweep --calibrate fits it, and the board comes
    back with it. A desired value is an integer as make_plan takes it, with
    its errors; a measured one an int, a str or a Decimal of hertz."""
    if board is None:
        board = NOMINAL
    if not isinstance(board, Board):
        raise TypeError("board is a synthplan.Board")
    if rule not in ("ordinary", "nearest"):
        raise ValueError(f'rule is "ordinary" or "nearest", not {rule!r}')
    desired, measured = [], []
    for i, (planned, reading) in enumerate(readings):
        desired.append(planned)
        measured.append(_microhertz(reading, i))
    millihertz = _synthplan._fit(board._board, desired, measured, rule == "nearest")
    return Board(clock_hz=_Fraction(millihertz, 1000), r1=board.r1, base=board.base,
                 center_khz=board.center_khz, bw_khz=board.bw_khz)
