"""synthplan: the settings of a DDS-driven PLL synthesizer, exact.

A direct digital synthesizer (32-bit phase accumulator) drives a
phase-locked loop whose output is the DDS output times ndiv / r1. For a
desired PLL output in whole hertz, synthplan chooses the feedback divider
ndiv and the DDS tuning word ftw, and works out the frequencies they really
give, to the microhertz and the same on every CPU: the library of the
synthplan commands, the firmware and the page.
"""
import os
from decimal import Decimal
from fractions import Fraction

import numpy as _np

from . import _synthplan
from ._synthplan import Plan, fixed6, make_plan

__version__ = _synthplan.version
__all__ = ["Board", "NOMINAL", "Plan", "ROW_DTYPE", "calibrate", "fixed6", "make_plan", "sweep", "__version__"]


def _clock_text(clock_hz):
    """The clock as synthplan-sweep's --clock reads it: hertz with up to
    three decimals."""
    if clock_hz is None:
        return None
    if isinstance(clock_hz, bool):
        raise TypeError("clock_hz is an int, a str, a Decimal or a Fraction of hertz")
    if isinstance(clock_hz, (int, str)):
        return str(clock_hz)
    if isinstance(clock_hz, Decimal):
        if not clock_hz.is_finite():
            raise ValueError(f"--clock is not hertz with up to three decimals: {clock_hz}")
        return format(clock_hz, "f")
    if isinstance(clock_hz, Fraction):
        millihertz = clock_hz * 1000
        if millihertz.denominator != 1 or millihertz < 0:
            raise ValueError(f"clock_hz as a Fraction is a whole number of millihertz: {clock_hz}")
        whole, thousandths = divmod(millihertz.numerator, 1000)
        return f"{whole}.{thousandths:03d}"
    raise TypeError("clock_hz is an int, a str, a Decimal or a Fraction of hertz")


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
        threads = min(os.cpu_count() or 1, 4)
    if not isinstance(threads, int) or isinstance(threads, bool) or threads < 1:
        raise ValueError("threads is a whole number of at least 1")
    rows = _np.empty(values.size, dtype=ROW_DTYPE)
    _synthplan._sweep(board._board, _np.ascontiguousarray(values, dtype=_np.int32), rows,
                      rule == "nearest", threads)
    return rows


def _microhertz(measured):
    """A measured output in hertz (an int, a str or a Decimal, with up to six
    decimals) as whole microhertz, exactly."""
    if isinstance(measured, bool) or not isinstance(measured, (int, str, Decimal)):
        raise TypeError("a measured value is an int, a str or a Decimal of hertz, exactly")
    value = Decimal(measured) if not isinstance(measured, Decimal) else measured
    micro = value * 1_000_000
    if not value.is_finite() or micro != micro.to_integral_value():
        raise ValueError(f"a measured value has at most 6 decimals: {measured}")
    return int(micro)


def calibrate(readings, board=None, rule="ordinary"):
    """The board as it really is, from counter readings: each (desired,
    measured), the frequency that was planned on board by rule and the
    output measured for it. The clock is fitted exactly, as
    synthplan-sweep --calibrate fits it, and the board comes back with it."""
    if board is None:
        board = NOMINAL
    desired, measured = [], []
    for planned, reading in readings:
        desired.append(int(planned))
        measured.append(_microhertz(reading))
    millihertz = _synthplan._fit(board._board, desired, measured, rule == "nearest")
    return Board(clock_hz=Fraction(millihertz, 1000), r1=board.r1, base=board.base,
                 center_khz=board.center_khz, bw_khz=board.bw_khz)
