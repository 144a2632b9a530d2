"""synthplan: the settings of a DDS-driven PLL synthesizer, exact.

A direct digital synthesizer (32-bit phase accumulator) drives a
phase-locked loop whose output is the DDS output times ndiv / r1. For a
desired PLL output in whole hertz, synthplan chooses the feedback divider
ndiv and the DDS tuning word ftw, and works out the frequencies they really
give, to the microhertz and the same on every CPU: the library of the
synthplan commands, the firmware and the page.
"""
import collections.abc as _abc
import json as _json
import math as _math
import numbers as _numbers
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
__all__ = ["Alias", "Board", "CalibrationRow", "Choice", "ClockFit", "HopTable", "Layout", "NOMINAL", "Plan",
           "ROW_DTYPE", "Search", "Spur", "hop_table",
           "calibrate", "fit_clock", "fixed6", "make_plan", "settle", "sweep", "__version__"]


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


def settle(loop_bw_hz, step_hz, tolerance_hz, phase_margin_deg=45):
    """How long the PLL's output takes to land within tolerance_hz of its new
    target after a step of step_hz (a number or a numpy array of them,
    broadcast), in seconds: the least time after which it stays within, 0
    for a step within the tolerance. The loop is the type-2, third-order
    charge-pump loop of bandwidth loop_bw_hz (its open-loop unity-gain
    frequency, as the spur and alias limits read it) and phase margin
    phase_margin_deg (20 to 80 degrees), as the library's settle. A float
    for a number, an array of the steps' shape for an array; ValueError for
    a bandwidth or tolerance not above 0 (or not finite), a margin outside
    20 to 80, or a step that is not finite. A linear model: a step that
    reloads r1 or ndiv may slip cycles, which it does not show."""
    values = {"loop_bw_hz": loop_bw_hz, "tolerance_hz": tolerance_hz, "phase_margin_deg": phase_margin_deg}
    for name, value in values.items():
        if isinstance(value, (bool, _np.bool_)) or not isinstance(value, (_numbers.Real, _np.number)):
            raise TypeError(f"{name} is a number, not {type(value).__name__}")
    loop_bw_hz, tolerance_hz, phase_margin_deg = float(loop_bw_hz), float(tolerance_hz), float(phase_margin_deg)
    if not _math.isfinite(loop_bw_hz) or loop_bw_hz <= 0:
        raise ValueError(f"loop_bw_hz is not above 0: {loop_bw_hz}")
    if not _math.isfinite(tolerance_hz) or tolerance_hz <= 0:
        raise ValueError(f"tolerance_hz is not above 0: {tolerance_hz}")
    if not 20 <= phase_margin_deg <= 80:
        raise ValueError(f"phase_margin_deg is outside 20 to 80: {phase_margin_deg}")
    steps = _np.asarray(step_hz, dtype=_np.float64)
    seconds = _synthplan._settle(loop_bw_hz, phase_margin_deg, steps.ravel(), tolerance_hz)
    seconds = seconds.reshape(steps.shape)
    return float(seconds) if steps.ndim == 0 else seconds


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


def _option_text(name, value):
    """An option's value as synthplan-sweep's reader takes its text: None
    where not given; an int as its digits, a Decimal as its plain digits, a
    Fraction where it has a finite decimal form, a str as it is, for the
    reader to judge; TypeError for a float or a bool, which hold no exact
    decimal."""
    if value is None:
        return None
    if isinstance(value, (bool, float, _np.bool_, _np.floating)):
        raise TypeError(f"{name} is an int, a str, a Decimal or a Fraction, not {type(value).__name__}")
    if isinstance(value, str):
        return value
    if isinstance(value, _Decimal):
        if not value.is_finite():
            raise ValueError(f"{name} is not a number: {value}")
        return format(value, "f")
    if isinstance(value, _Fraction):
        for decimals in range(7):
            scaled = value * 10**decimals
            if scaled.denominator == 1:
                text = format(_Decimal(scaled.numerator).scaleb(-decimals), "f")
                return text
        raise ValueError(f"{name} has more than 6 decimals: {value}")
    try:
        return str(_operator.index(value))
    except TypeError:
        raise TypeError(f"{name} is an int, a str, a Decimal or a Fraction, not "
                        f"{type(value).__name__}") from None


def _spur_texts(phase_bits, loop_bw_hz, max_loop_spur_dbc, harmonics, harmonic_dbc, min_alias_offset_hz):
    """The spur and alias options as the sweep's readers take them."""
    return (_option_text("phase_bits", phase_bits), _option_text("loop_bw_hz", loop_bw_hz),
            _option_text("max_loop_spur_dbc", max_loop_spur_dbc), _option_text("harmonics", harmonics),
            _option_text("harmonic_dbc", harmonic_dbc),
            _option_text("min_alias_offset_hz", min_alias_offset_hz))


Spur = _namedtuple("Spur", ["offset_hz", "dbc"])
Spur.__doc__ = """A phase-truncation spur of the DDS: its offset from the carrier (Hz,
negative below it) and its level over the carrier (dBc)."""

Alias = _namedtuple("Alias", ["harmonic", "offset_hz"])
Alias.__doc__ = """A harmonic's alias beside the carrier: the DAC's harmonic of that
order, folded by the sampling into the first Nyquist zone, and its offset
from the carrier (Hz, negative below it)."""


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

    def __init__(self, clock_hz=None, ppb=None, r1=_synthplan._nominal_r1, base=_synthplan._nominal_base,
                 center_khz=_synthplan._nominal_center_khz, bw_khz=_synthplan._nominal_bw_khz):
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

    def nearest_plan(self, desired, phase_bits=None, loop_bw_hz=None, max_loop_spur_dbc=None,
                     harmonics=None, min_alias_offset_hz=None):
        """The plan for desired by the nearest rule: of the settings this
        board makes with its DDS in band, the one closest to desired,
        exactly; the ordinary plan where none is in band. The errors of
        make_plan.

        With max_loop_spur_dbc (and phase_bits and loop_bw_hz), only the
        settings whose in-loop spur is at most that level are weighed; with
        min_alias_offset_hz (and harmonics), only those whose aliases of
        every order 2 to harmonics lie more than that from the carrier: as
        synthplan-sweep's --max-loop-spur and --min-alias-offset, with their
        bounds and words. The ordinary plan where none is kept."""
        texts = _spur_texts(phase_bits, loop_bw_hz, max_loop_spur_dbc, harmonics, None,
                            min_alias_offset_hz)
        if all(text is None for text in texts):
            return self._board.nearest_plan(_integer(desired))
        return _synthplan._limited_nearest_plan(self._board, _integer(desired), list(texts) + [None, None])

    def worst_spur(self, ftw, phase_bits, within_hz=0):
        """The worst phase-truncation spur of tuning word ftw (0 to 2^32 -
        1) when the sine table takes phase_bits (1 to 32) of the phase, of
        the lines whose offset, as the rows write it, is within within_hz
        (0: any offset; a float is taken as it is): a Spur, or None where
        the word drops no bits or no line is within. As synthplan-sweep's
        spur_offset_hz and spur_dbc (within 0) and the loop's columns before
        the loop's gain."""
        found = self._board.worst_spur(_operator.index(ftw), _operator.index(phase_bits),
                                       float(within_hz))
        return None if found is None else Spur(*found)

    def nearest_alias(self, ftw, harmonics):
        """The nearest alias of tuning word ftw (1 to 2^32 - 1) among the
        DAC's harmonics 2 to harmonics (2 to 64): an Alias, its order (on a
        tie of offsets the smaller) and its offset, exactly the double
        nearest it, as synthplan-sweep's alias_harmonic and
        alias_offset_hz."""
        ftw, harmonics = _operator.index(ftw), _operator.index(harmonics)
        if not 0 <= ftw < 2**63 or not 0 <= harmonics < 2**63:
            raise ValueError("nearest_alias takes a word from 1 to 4294967295 and 2 to 64 harmonics")
        return Alias(*self._board.nearest_alias(ftw, harmonics))

    def in_band(self, plan):
        """Whether the plan's DDS output lies in this board's band, edges
        included."""
        return self._board.in_band(plan)

    def search_plan(self, desired, search):
        """The search's choice for desired (a Search): of the nearest rule's
        settings on this board with each r1 in its range, within its ndiv
        and PFD ranges, the one closest to desired, exactly (on a tie the
        smaller r1, the larger ndiv, the smaller ftw). A Choice: its r1, its
        plan (what the board with that r1 makes of it) and None; or where
        nothing is kept, this board's ordinary plan at its own r1 and the
        reason, in synthplan-sweep's words. ValueError below this board's
        lowest, or for an r1 range this board refuses."""
        _check_search(search)
        r1, plan, reason = _synthplan._search_plan(self._board, _integer(desired), *search._limits())
        return Choice(r1, plan, reason)

    def search_plans(self, desired, search, k):
        """The k best settings of the search for desired (1 <= k <= 100), in
        search_plan's order, leaving out a setting whose word and ratio
        ndiv / r1 equal a better one's: a structured array with the fields
        of ROW_DTYPE and rank (1 for the best) and r1 after desired_hz;
        fewer rows where fewer are kept, and where none is, the one
        fallback search_plan gives."""
        _check_search(search)
        if isinstance(k, (bool, _np.bool_)) or not isinstance(k, (int, _np.integer)) or not 1 <= k <= 100:
            raise ValueError(f"k is a number of settings from 1 to 100: {k!r}")
        k = int(k)
        rows = _np.zeros(k, dtype=_RANKED_ROW_DTYPE)
        count = _synthplan._search_plans(self._board, _integer(desired), *search._limits(), rows)
        return rows[:count]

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


Choice = _namedtuple("Choice", ["r1", "plan", "reason"])
Choice.__doc__ = """A search's choice: the reference divider r1 its plan is made with, the
plan, and None, or where nothing was kept the reason (the plan is then the
board's ordinary plan at its own r1)."""

def _integer_pair(name, value):
    """A (low, high) pair of Python integers; else TypeError naming the
    parameter. Their bounds are the reader's."""
    # An ordered pair: a set or a mapping has no low and high.
    if isinstance(value, (str, bytes)) or not isinstance(value, (_abc.Sequence, _np.ndarray)):
        raise TypeError(f"{name} is a pair of integers (low, high)")
    try:
        low, high = value
        if isinstance(low, (bool, _np.bool_)) or isinstance(high, (bool, _np.bool_)):
            raise TypeError
        return _operator.index(low), _operator.index(high)
    except (TypeError, ValueError):
        raise TypeError(f"{name} is a pair of integers (low, high)") from None


def _range_text(low, high):
    """An integer pair as the reader's "LOW:HIGH": a negative end as 0, which
    is as far outside every range (the reader's digits have no sign)."""
    return f"{max(low, 0)}:{max(high, 0)}"


def _by_value(text):
    """Decimal digits with the zeros that end their decimals left out, so
    that a reader of up to so many decimals takes them by their value;
    any other text as it is, for the reader to refuse."""
    whole, point, decimals = text.partition(".")
    if not point or not decimals:
        return text
    decimals = decimals.rstrip("0")
    return f"{whole}.{decimals}" if decimals else whole


def _hertz_text(name, value, kinds):
    """A frequency's text for a reader: a str as it is, a finite Decimal's
    digits, a Fraction's exact decimals, an int's digits; TypeError (kinds
    naming what is taken) for a bool, a float or anything else."""
    if isinstance(value, (bool, float, _np.bool_, _np.floating)):
        raise TypeError(f"{name} {kinds}, not {type(value).__name__}")
    if isinstance(value, _Decimal):
        if not value.is_finite():
            raise ValueError(f"{name} is not a number: {value}")
        return _by_value(format(value, "f"))
    if isinstance(value, str):
        return _by_value(value)
    if isinstance(value, _Fraction):
        return _option_text(name, value)
    try:
        return str(_operator.index(value))
    except TypeError:
        raise TypeError(f"{name} {kinds}, not {type(value).__name__}") from None


class Search:
    """What a search weighs: every reference divider r1 in r1_range (low,
    high), each a board's own with its other values; the feedback dividers
    in ndiv_range (low, high; None for all, 1 to 2147483647); and, where
    given, the settings whose phase detector runs within pfd_range_hz (low,
    high, hertz with up to three decimals, 0 < low <= high). As
    synthplan-sweep's --r1-range, --ndiv-range and --pfd-range, with the
    same bounds; its own repr and equality."""

    def __init__(self, r1_range, ndiv_range=None, pfd_range_hz=None):
        r1 = _integer_pair("r1_range", r1_range)
        ndiv = None if ndiv_range is None else _integer_pair("ndiv_range", ndiv_range)
        pfd = None
        if pfd_range_hz is not None:
            try:
                low, high = pfd_range_hz
            except (TypeError, ValueError):
                raise TypeError("pfd_range_hz is a pair of frequencies (low, high)") from None
            kinds = "holds ints, strs, Decimals or Fractions of hertz"
            pfd = f"{_hertz_text('pfd_range_hz', low, kinds)}:{_hertz_text('pfd_range_hz', high, kinds)}"
        limits = _synthplan._search_ranges(_range_text(*r1), None if ndiv is None else _range_text(*ndiv),
                                           pfd, repr(r1_range), repr(ndiv_range), repr(pfd_range_hz))
        self._r1 = limits[0:2]
        self._ndiv = None if ndiv is None else limits[2:4]
        self._pfd = None if pfd is None else limits[4:6]
        self._bounds = limits  # every divider where no ndiv range is given

    @property
    def r1_range(self):
        return self._r1

    @property
    def ndiv_range(self):
        return self._ndiv

    @property
    def pfd_range_hz(self):
        """The PFD range as Decimals of hertz with three decimals, or None."""
        if self._pfd is None:
            return None
        return tuple(_Decimal(m).scaleb(-3) for m in self._pfd)

    def _limits(self):
        return self._bounds

    def _narrowed(self, bounds):
        """This search within the r1 and ndiv bounds (r1_low, r1_high,
        ndiv_low, ndiv_high) a layout takes."""
        narrowed = Search.__new__(Search)
        narrowed._r1 = tuple(bounds[0:2])
        narrowed._ndiv = tuple(bounds[2:4])
        narrowed._pfd = self._pfd
        narrowed._bounds = tuple(bounds) + tuple(self._bounds[4:])
        return narrowed

    def _key(self):
        return (self._r1, self._ndiv, self._pfd)

    def __eq__(self, other):
        return isinstance(other, Search) and self._key() == other._key()

    def __hash__(self):
        return hash(self._key())

    def __repr__(self):
        pfd = None if self._pfd is None else tuple(str(v) for v in self.pfd_range_hz)
        return f"Search(r1_range={self._r1!r}, ndiv_range={self._ndiv!r}, pfd_range_hz={pfd!r})"


def _check_search(search):
    if not isinstance(search, Search):
        raise TypeError("search is a synthplan.Search")


# The most bytes of a layout's file that are read: one past the most a
# layout takes, which the reader refuses in its own words.
_LAYOUT_BYTES_READ = (1 << 20) + 1


class Layout:
    """A board's registers, as synthplan-sweep --layout reads them: a JSON
    text (a str that starts with "{"), a dict of the same, or the path of a
    file that holds it (a str or an os.PathLike). ValueError in the sweep's
    words for a layout it refuses, each fault with its JSON path; TypeError
    for anything else. Its own repr and equality.

    words(plan) and bytes(plan) are each register's word for a plan (a
    Plan, or a Choice of a search, whose r1 it takes) and its bytes in the
    order they are sent; sweep(layout=) and hop_table(layout=) add a
    uint64 field per register to their rows, and choose within the dividers
    its fields and limits take."""

    def __init__(self, layout):
        if isinstance(layout, dict):
            text = _json.dumps(layout)
        elif isinstance(layout, str) and layout.lstrip().startswith("{"):
            text = layout
        elif isinstance(layout, (str, _os.PathLike)):
            with open(layout, "rb") as file:
                data = file.read(_LAYOUT_BYTES_READ)
            try:
                text = data.decode("utf-8")
            except UnicodeDecodeError as error:
                raise ValueError(f"{_os.fspath(layout)!r} is not UTF-8: {error}") from None
        else:
            raise TypeError("a layout is a JSON str, a dict or the path of a JSON file")
        self._layout = _synthplan._read_layout(text)
        self._key = _synthplan._layout_key(self._layout)
        self._names = _synthplan._layout_names(self._layout)

    @property
    def names(self):
        """The registers' names, in write order."""
        return self._names

    def _settings(self, plan, r1):
        if isinstance(plan, Choice):
            r1 = plan.r1 if r1 is None else r1
            plan = plan.plan
        if not isinstance(plan, Plan):
            raise TypeError("plan is a synthplan.Plan or a Choice")
        r1 = _synthplan._nominal_r1 if r1 is None else _integer(r1)
        return r1, plan.ndiv, plan.ftw, plan.desired

    def words(self, plan, r1=None):
        """Each register's word for plan at r1 (a Choice's own, else the
        nominal board's 23 unless given): a dict of name to int. ValueError
        in the sweep's words where a value does not fit its field."""
        return dict(zip(self._names, _synthplan._layout_words(self._layout, *self._settings(plan, r1))))

    def bytes(self, plan, r1=None):
        """The same words as bytes, in the order each register sends them."""
        return dict(zip(self._names, _synthplan._layout_bytes(self._layout, *self._settings(plan, r1))))

    def __eq__(self, other):
        return isinstance(other, Layout) and self._key == other._key

    def __hash__(self):
        return hash(self._key)

    def __repr__(self):
        registers, r1, ndiv = self._key
        limits = "".join(f", {name}={value!r}" for name, value in (("r1", r1), ("ndiv", ndiv)) if value)
        return f"Layout(registers={self._names!r}{limits})"


def _check_layout(layout):
    if not isinstance(layout, Layout):
        raise TypeError("layout is a synthplan.Layout")


def _with_words(rows, layout, r1, drop_r1=False):
    """rows with a uint64 field per register of layout after the rest (and
    without r1, where the rule was made a search at the board's own);
    ValueError at the first row whose values do not fit."""
    names = [name for name in rows.dtype.names if not (drop_r1 and name == "r1")]
    dtype = _np.dtype([(name, rows.dtype[name]) for name in names] + [(name, _np.uint64) for name in layout.names])
    flat = rows.reshape(-1)
    r1s = flat["r1"] if "r1" in rows.dtype.names else _np.array([r1], dtype=_np.int32)
    desired = flat["desired_hz"] if "desired_hz" in rows.dtype.names else flat["desired_microhertz"] // 1000000
    words = _np.empty((flat.size, len(layout.names)), dtype=_np.uint64)
    _synthplan._layout_columns(layout._layout, r1s, flat["ndiv"], flat["ftw"], desired, words)
    result = _np.empty(flat.size, dtype=dtype)
    for name in names:
        result[name] = flat[name]
    for i, name in enumerate(layout.names):
        result[name] = words[:, i]
    return result.reshape(rows.shape)

# The rows of sweep, field for field the columns of synthplan-sweep's CSV,
# as the extension lays them out.
ROW_DTYPE = _np.dtype([tuple(field) for field in _synthplan._row_fields])
# A search's rows: r1 after desired_hz, and rank before it for alternatives.
_SEARCH_ROW_DTYPE = _np.dtype([tuple(field) for field in _synthplan._search_row_fields])
_RANKED_ROW_DTYPE = _np.dtype([tuple(field) for field in _synthplan._ranked_row_fields])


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


def sweep(desired, board=None, rule="ordinary", threads=None, out=None, search=None, phase_bits=None,
          loop_bw_hz=None, max_loop_spur_dbc=None, harmonics=None, harmonic_dbc=None,
          min_alias_offset_hz=None, settle_hz=None, phase_margin_deg=None, layout=None):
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
    that is not one of the above.

    search, a Search with rule="nearest", plans each value by
    Board.search_plan instead, on one thread, into a new array whose rows
    have an r1 field after desired_hz (no out).

    phase_bits, loop_bw_hz and max_loop_spur_dbc, harmonics, harmonic_dbc
    and min_alias_offset_hz are synthplan-sweep's --phase-bits, --loop-bw,
    --max-loop-spur, --harmonics, --harmonic-dbc and --min-alias-offset,
    with their bounds, needs and words (ints, strs, Decimals or Fractions;
    no float): the rows gain the fields the sweep's CSV gains, in its
    order, bit for bit its values (spur_offset_hz, spur_dbc,
    loop_spur_offset_hz and loop_spur_dbc; alias_harmonic, alias_offset_hz
    and loop_alias_dbc), an empty field NaN and an empty alias_harmonic 0;
    the limits keep the nearest rule to the settings they pass. settle_hz
    and phase_margin_deg (with loop_bw_hz) are --settle and --phase-margin:
    the fields settle_us, overshoot_hz and relock (bool) last, each row's
    step from the row before, the first row's NaN, NaN and False. Planned
    on one thread into a new array (no out, no search).

    layout, a Layout, adds a uint64 field per register after the rest, each
    row's word, into a new array (no out); the nearest rule and the search
    choose within the dividers its fields and limits take, as the sweep's
    --layout does. ValueError in the sweep's words where a row's values do
    not fit."""
    if layout is not None:
        _check_layout(layout)
        if out is not None:
            raise ValueError("a layout's words make rows of their own: no out")
    if board is None:
        board = NOMINAL
    if not isinstance(board, Board):
        raise TypeError("board is a synthplan.Board")
    if rule not in ("ordinary", "nearest"):
        raise ValueError(f'rule is "ordinary" or "nearest", not {rule!r}')
    if search is not None:
        _check_search(search)
        if rule != "nearest":
            raise ValueError('a search weighs the nearest rule\'s settings: give rule="nearest"')
        if out is not None:
            raise ValueError("a search's rows have an r1 field: no out")
    texts = _spur_texts(phase_bits, loop_bw_hz, max_loop_spur_dbc, harmonics, harmonic_dbc,
                        min_alias_offset_hz) + (_option_text("settle_hz", settle_hz),
                                                _option_text("phase_margin_deg", phase_margin_deg))
    drop_r1 = False
    if layout is not None:
        asked = tuple(search._limits()[0:4]) if search is not None else (0, 0, 0, 0)
        bounds = _synthplan._layout_search(board._board, layout._layout, rule == "nearest", *asked)
        if bounds is not None and search is None:
            if any(text is not None for text in texts):
                raise ValueError("this layout bounds ndiv, which the nearest rule keeps to by a search "
                                 "at the board's r1: no spur, alias or settling fields")
            search, drop_r1 = Search((board.r1, board.r1))._narrowed(bounds), True
        elif bounds is not None:
            search = search._narrowed(bounds)
    finish = (lambda rows: rows) if layout is None else (lambda rows: _with_words(rows, layout, board.r1, drop_r1))
    spur_fields = None
    if any(text is not None for text in texts):
        if search is not None:
            raise ValueError("the spur and alias fields are the nearest rule's rows here: no search")
        if out is not None:
            raise ValueError("the spur and alias fields make rows of their own: no out")
        spur_fields = _synthplan._spur_row_fields(list(texts), rule == "nearest")
    values = _desired_values(desired)
    shape = values.shape
    values = values.reshape(-1)
    if values.size:
        wide = values.astype(_np.int64) if values.dtype != _np.uint64 else values
        outside = _np.flatnonzero((wide < -2**31) | (wide > 2**31 - 1))
        if outside.size:
            i = int(outside[0])
            raise OverflowError(f"desired[{i}] = {values[i]} is outside the signed 32-bit range")
    if threads is None:
        threads = min(_os.cpu_count() or 1, 4)
    if not isinstance(threads, int) or isinstance(threads, bool) or not 1 <= threads <= _THREADS_MAX:
        raise ValueError(f"threads is a number of threads from 1 to {_THREADS_MAX}: {threads!r}")
    if spur_fields is not None:
        rows = _np.empty(values.size, dtype=_np.dtype([tuple(field) for field in spur_fields]))
        _synthplan._spur_sweep(board._board, _np.ascontiguousarray(values, dtype=_np.int32), rows,
                               rule == "nearest", list(texts))
        return finish(rows if len(shape) == 1 else rows.reshape(shape))
    if search is not None:
        rows = _np.empty(values.size, dtype=_SEARCH_ROW_DTYPE)
        _synthplan._search_sweep(board._board, _np.ascontiguousarray(values, dtype=_np.int32), rows,
                                 *search._limits())
        return finish(rows if len(shape) == 1 else rows.reshape(shape))
    if out is None:
        rows = _np.empty(values.size, dtype=ROW_DTYPE)
    else:
        if (not isinstance(out, _np.ndarray) or out.dtype != ROW_DTYPE or out.ndim != 1
                or out.size != values.size or not out.flags["C_CONTIGUOUS"] or not out.flags["WRITEABLE"]):
            raise ValueError(f"out is a writable 1-D C-contiguous array of ROW_DTYPE and {values.size} rows")
        rows = out
    _synthplan._sweep(board._board, _np.ascontiguousarray(values, dtype=_np.int32), rows,
                      rule == "nearest", threads)
    return finish(rows if out is not None or len(shape) == 1 else rows.reshape(shape))


HopTable = _namedtuple("HopTable", ["r1", "ndiv", "worst_error_hz", "rows"])
HopTable.__doc__ = """A hop table: the one divider (r1, ndiv) for every value, its worst exact
error over the set (Hz, the double nearest it), and the rows, a structured
array with desired_microhertz (int64) in place of desired_hz, the plan's
other fields, and step_error_hz (NaN for the first)."""

_HOP_ROW_DTYPE = _np.dtype([tuple(field) for field in _synthplan._hop_row_fields])


def _hop_microhertz(value, i):
    """A hop set's value i in microhertz, exactly, as the sweep's reader
    takes it: an int of hertz, a Decimal, a Fraction or a str of digits
    with up to six decimals; no float. Below 0 Hz is -1, below the lowest
    with a plan."""
    name = f"desired[{i}]"
    text = _hertz_text(name, value, "is an int, a str, a Decimal or a Fraction of hertz")
    return _synthplan._hop_value(text, name, repr(value))


def hop_table(desired, board=None, search=None, loop_bw_hz=None, settle_hz=None, phase_margin_deg=None,
              layout=None):
    """One divider for the whole set desired (ints of hertz, Decimals,
    Fractions or strs, each with up to six decimals; no float), as
    synthplan-sweep --hop plans it: of every r1 of the board (or of the
    search's r1 range) and every ndiv that could hold the set in band
    (within its ndiv range), the one whose nearest words put every value in
    band (and within the search's PFD range) with the least worst exact
    error; on a tie the smaller r1, then the larger ndiv. A HopTable.
    ValueError in the sweep's words where no divider holds the set, and for
    a value outside the board's range; TypeError for a float. settle_hz and
    phase_margin_deg, with loop_bw_hz, are --settle, --phase-margin and
    --loop-bw: the rows gain settle_us, overshoot_hz and relock (bool,
    always False: the divider stays), the first row's NaN, NaN and False.
    layout, a Layout, adds a uint64 field per register, each row's word,
    and keeps the divider within what its fields and limits take."""
    if board is None:
        board = NOMINAL
    if not isinstance(board, Board):
        raise TypeError("board is a synthplan.Board")
    if search is not None:
        _check_search(search)
    if layout is not None:
        _check_layout(layout)
        asked = tuple(search._limits()[0:4]) if search is not None else (0, 0, 0, 0)
        bounds = _synthplan._layout_search(board._board, layout._layout, True, *asked)
        if bounds is not None:
            search = (search or Search((board.r1, board.r1)))._narrowed(bounds)
    values = _np.array([_hop_microhertz(v, i) for i, v in enumerate(desired)], dtype=_np.int64)
    loop = (_option_text("loop_bw_hz", loop_bw_hz), _option_text("settle_hz", settle_hz),
            _option_text("phase_margin_deg", phase_margin_deg))
    dtype = _HOP_ROW_DTYPE if loop == (None, None, None) else _np.dtype(
        [tuple(field) for field in _synthplan._hop_row_fields_of(*loop)])
    rows = _np.empty(values.size, dtype=dtype)
    limits = (search or Search((board.r1, board.r1)))._limits()
    r1, ndiv, worst = _synthplan._hop_table(board._board, values, rows, search is not None, *limits, *loop)
    if layout is not None:
        rows = _with_words(rows, layout, r1)
    return HopTable(r1, ndiv, worst, rows)


def _microhertz(measured, i):
    """Reading i's measured output in hertz (an integer, a str of plain
    decimal digits or a Decimal, with up to six decimals) as whole
    microhertz, exactly, as the sweep's reader takes it; else the error in
    its words, naming the reading."""
    if isinstance(measured, (bool, float)) or not isinstance(measured, (int, str, _Decimal)):
        try:
            measured = _operator.index(measured)
        except TypeError:
            raise TypeError(f"readings[{i}]: a measured value is an int, a str or a Decimal of hertz, "
                            f"not {type(measured).__name__}") from None
    if isinstance(measured, _Decimal) and measured.is_finite():
        text = _by_value(format(measured, "f"))
    else:
        text = _by_value(str(measured))
    micro, why = _synthplan._measured(text)
    if why:
        raise ValueError(f'readings[{i}]: {why}: "{measured}"')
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
    millihertz, records, ppm, ppb = _synthplan._calibration(board._board, desired, measured, rule == "nearest")
    rows = [CalibrationRow(planned, *(_Decimal(field) for field in fields)) for planned, *fields in records]
    return ClockFit(_with_clock(board, millihertz), _Decimal(ppm), _Decimal(ppb), rows)
