import os
from decimal import Decimal
from fractions import Fraction
from typing import List, Literal, NamedTuple, Optional, Union, overload

import numpy
import numpy.typing

__version__: str

class Plan:
    @property
    def desired(self) -> int: ...
    @property
    def ftwbase(self) -> int: ...
    @property
    def ftwwant(self) -> int: ...
    @property
    def ftwscaled(self) -> int: ...
    @property
    def ndiv(self) -> int: ...
    @property
    def ftw(self) -> int: ...
    @property
    def ddsout(self) -> float: ...
    @property
    def pllout(self) -> float: ...

class Board:
    def __init__(
        self,
        clock_hz: Union[int, str, Decimal, Fraction, None] = ...,
        ppb: Optional[int] = ...,
        r1: int = ...,
        base: int = ...,
        center_khz: int = ...,
        bw_khz: int = ...,
    ) -> None: ...
    @property
    def clock_hz(self) -> Decimal: ...
    @property
    def clock_millihertz(self) -> int: ...
    @property
    def r1(self) -> int: ...
    @property
    def base(self) -> int: ...
    @property
    def center_khz(self) -> int: ...
    @property
    def bw_khz(self) -> int: ...
    @property
    def lowest_desired(self) -> int: ...
    def plan(self, desired: int) -> Plan: ...
    def nearest_plan(
        self,
        desired: int,
        phase_bits: Optional[int] = ...,
        loop_bw_hz: "Optional[_Hertz]" = ...,
        max_loop_spur_dbc: "Optional[_Hertz]" = ...,
        harmonics: Optional[int] = ...,
        min_alias_offset_hz: "Optional[_Hertz]" = ...,
    ) -> Plan: ...
    def worst_spur(self, ftw: int, phase_bits: int, within_hz: float = ...) -> Optional[Spur]: ...
    def nearest_alias(self, ftw: int, harmonics: int) -> Alias: ...
    def in_band(self, plan: Plan) -> bool: ...
    def search_plan(self, desired: int, search: Search) -> Choice: ...
    def search_plans(self, desired: int, search: Search, k: int) -> numpy.ndarray: ...

_Hertz = Union[int, str, Decimal, Fraction]

class Search:
    def __init__(
        self,
        r1_range: "tuple[int, int]",
        ndiv_range: "Optional[tuple[int, int]]" = ...,
        pfd_range_hz: "Optional[tuple[_Hertz, _Hertz]]" = ...,
    ) -> None: ...
    @property
    def r1_range(self) -> "tuple[int, int]": ...
    @property
    def ndiv_range(self) -> "Optional[tuple[int, int]]": ...
    @property
    def pfd_range_hz(self) -> "Optional[tuple[Decimal, Decimal]]": ...

class Spur(NamedTuple):
    offset_hz: float
    dbc: float

class Alias(NamedTuple):
    harmonic: int
    offset_hz: float

class HopTable(NamedTuple):
    r1: int
    ndiv: int
    worst_error_hz: float
    rows: numpy.ndarray

def hop_table(
    desired: "list[Union[int, str, Decimal, Fraction]]",
    board: Optional[Board] = ...,
    search: Optional[Search] = ...,
    loop_bw_hz: Optional[_Hertz] = ...,
    settle_hz: Optional[_Hertz] = ...,
    phase_margin_deg: Optional[_Hertz] = ...,
    layout: "Optional[Layout]" = ...,
) -> HopTable: ...

class Layout:
    def __init__(self, layout: "Union[str, dict, os.PathLike[str]]") -> None: ...
    @property
    def names(self) -> "tuple[str, ...]": ...
    def words(self, plan: "Union[Plan, Choice]", r1: Optional[int] = ...) -> "dict[str, int]": ...
    def bytes(self, plan: "Union[Plan, Choice]", r1: Optional[int] = ...) -> "dict[str, bytes]": ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class Choice(NamedTuple):
    r1: int
    plan: Plan
    reason: Optional[str]

NOMINAL: Board
ROW_DTYPE: numpy.dtype

class CalibrationRow(NamedTuple):
    desired: int
    measured: Decimal
    expected: Decimal
    residual_hz: Decimal
    residual_ppb: Decimal

class ClockFit:
    board: Board
    offset_ppm: Decimal
    offset_ppb: Decimal
    rows: List[CalibrationRow]

def make_plan(desired: int) -> Plan: ...
def calibrate(
    readings: "list[tuple[int, Union[int, str, Decimal]]]",
    board: Optional[Board] = ...,
    rule: Literal["ordinary", "nearest"] = ...,
) -> Board: ...
def fit_clock(
    readings: "list[tuple[int, Union[int, str, Decimal]]]",
    board: Optional[Board] = ...,
    rule: Literal["ordinary", "nearest"] = ...,
) -> ClockFit: ...
def fixed6(x: float) -> str: ...
@overload
def settle(loop_bw_hz: float, step_hz: float, tolerance_hz: float, phase_margin_deg: float = ...) -> float: ...
@overload
def settle(
    loop_bw_hz: float, step_hz: numpy.typing.ArrayLike, tolerance_hz: float, phase_margin_deg: float = ...
) -> Union[float, numpy.typing.NDArray[numpy.float64]]: ...
def sweep(
    desired: numpy.typing.ArrayLike,
    board: Optional[Board] = ...,
    rule: Literal["ordinary", "nearest"] = ...,
    threads: Optional[int] = ...,
    out: Optional[numpy.ndarray] = ...,
    search: Optional[Search] = ...,
    phase_bits: Optional[int] = ...,
    loop_bw_hz: Optional[_Hertz] = ...,
    max_loop_spur_dbc: Optional[_Hertz] = ...,
    harmonics: Optional[int] = ...,
    harmonic_dbc: Optional[_Hertz] = ...,
    min_alias_offset_hz: Optional[_Hertz] = ...,
    settle_hz: Optional[_Hertz] = ...,
    phase_margin_deg: Optional[_Hertz] = ...,
    layout: "Optional[Layout]" = ...,
) -> numpy.ndarray: ...
