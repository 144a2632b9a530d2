"""Loads the shared synthplan library with Python's ctypes, as a program
that takes the C interface at run time would, and plans 55,000,002 Hz.

Usage: ctypes_test.py LIBSYNTHPLAN SYNTHPLAN
The fields and the report lines must be those of the synthplan command.
"""
import ctypes
import subprocess
import sys


class Plan(ctypes.Structure):
    # struct synthplan_plan, field for field.
    _fields_ = [
        ("desired", ctypes.c_int32),
        ("ftwbase", ctypes.c_int64),
        ("ftwwant", ctypes.c_int64),
        ("ftwscaled", ctypes.c_int64),
        ("ndiv", ctypes.c_int32),
        ("ftw", ctypes.c_int64),
        ("ddsout", ctypes.c_double),
        ("pllout", ctypes.c_double),
    ]


def main():
    library = ctypes.CDLL(sys.argv[1])
    library.synthplan_make_plan.argtypes = [ctypes.c_int32, ctypes.POINTER(Plan)]
    library.synthplan_make_plan.restype = ctypes.c_bool
    library.synthplan_write_fixed6.argtypes = [ctypes.c_char_p, ctypes.c_double]
    library.synthplan_write_fixed6.restype = ctypes.c_void_p
    library.synthplan_version.restype = ctypes.c_char_p

    def fixed6(value):
        text = ctypes.create_string_buffer(320)
        end = library.synthplan_write_fixed6(text, value)
        return text.raw[: end - ctypes.addressof(text)].decode()

    plan = Plan()
    if not library.synthplan_make_plan(55000002, ctypes.byref(plan)):
        sys.exit("no plan for 55000002 Hz")
    got = (plan.desired, plan.ftwbase, plan.ftwwant, plan.ftwscaled, plan.ndiv, plan.ftw)
    want = (55000002, 571482496, 2952790123, 67914172829, 118, 575543837)
    if got != want:
        sys.exit(f"fields {got}, expected {want}")
    report = subprocess.run([sys.argv[2]], capture_output=True, text=True, check=True).stdout
    lines = report.splitlines()
    if lines[1] != f"ddsout = {fixed6(plan.ddsout)} Hz":
        sys.exit(f"ddsout {fixed6(plan.ddsout)} against {lines[1]!r}")
    if not lines[2].startswith(f"pllout = {fixed6(plan.pllout)} Hz"):
        sys.exit(f"pllout {fixed6(plan.pllout)} against {lines[2]!r}")
    if library.synthplan_make_plan(462812, ctypes.byref(plan)):
        sys.exit("a plan below 462813 Hz")
    print(f"ctypes: ndiv {plan.ndiv} ftw {plan.ftw}, {lines[2]}, synthplan {library.synthplan_version().decode()}")


main()
