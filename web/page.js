// synthplan's page: the field, the address, and what the module's plan shows.
// Every number on the page comes from the WebAssembly module (the project's
// own plan and six-decimal text); this script only moves bytes and draws.
"use strict";

(() => {
  const INT32_MIN = -2147483648;
  const INT32_MAX = 2147483647;
  // The plot: 2001 plans 500 Hz apart, 1 MHz in all.
  const BAND_POINTS = 2001;
  const BAND_STEP = 500;

  // Scratch memory past the module's own data, laid out once:
  // the plan record, six-decimal text, the run's two outputs, their sizes,
  // and the argument, which may be of any length.
  const PLAN_AT = 0; // struct synthplan_plan, 64 bytes
  const TEXT_AT = 64; // SYNTHPLAN_FIXED6_MAX = 317 bytes
  const OUT_AT = 384;
  const OUT_ROOM = 1024;
  const ERR_AT = OUT_AT + OUT_ROOM;
  const ERR_ROOM = 512;
  const SIZES_AT = ERR_AT + ERR_ROOM; // two uint32
  const ARG_AT = SIZES_AT + 8;
  const PAGE = 65536;

  const field = document.getElementById("desired");
  const reportText = document.getElementById("report");
  const message = document.getElementById("message");
  const plot = document.getElementById("plot");
  const show = (id, text) => { document.getElementById(id).textContent = text; };

  function decodeModule() {
    const text = atob(synthplanModuleBase64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // The module's functions over this page's scratch memory.
  function planner(exports) {
    const memory = exports.memory;
    let base = memory.grow(1) * PAGE;
    let room = PAGE;
    const ascii = new TextDecoder("latin1");

    function reserve(bytes) {
      if (bytes > room) {
        const pages = Math.ceil((bytes - room) / PAGE);
        memory.grow(pages);
        room += pages * PAGE;
      }
    }

    function fixed6(value) {
      const end = exports.synthplan_write_fixed6(base + TEXT_AT, value);
      return ascii.decode(new Uint8Array(memory.buffer, base + TEXT_AT, end - (base + TEXT_AT)));
    }

    // The plan record at PLAN_AT, as plan.h lays it out for wasm32.
    function plan(desired) {
      if (!exports.synthplan_make_plan(desired, base + PLAN_AT)) return null;
      const view = new DataView(memory.buffer, base + PLAN_AT, 64);
      return {
        desired: view.getInt32(0, true),
        ndiv: view.getInt32(32, true),
        ftw: view.getBigInt64(40, true),
        ddsout: view.getFloat64(48, true),
        pllout: view.getFloat64(56, true),
      };
    }

    // argument: the bytes of the command's argument, or null for none.
    function putArgument(argument) {
      const size = argument ? argument.length : 0;
      reserve(ARG_AT + size);
      if (argument) new Uint8Array(memory.buffer, base + ARG_AT, size).set(argument);
      return size;
    }

    function run(argument) {
      const size = putArgument(argument);
      const status = exports.web_run(base + ARG_AT, size, argument ? 1 : 0, base + OUT_AT, OUT_ROOM,
                                     base + ERR_AT, ERR_ROOM, base + SIZES_AT);
      const sizes = new Uint32Array(memory.buffer, base + SIZES_AT, 2);
      return {
        status,
        out: ascii.decode(new Uint8Array(memory.buffer, base + OUT_AT, sizes[0])),
        err: ascii.decode(new Uint8Array(memory.buffer, base + ERR_AT, sizes[1])),
      };
    }

    // The desired frequency the command plans for the argument.
    function desired(argument) {
      const size = putArgument(argument);
      return exports.web_desired(base + ARG_AT, size, argument ? 1 : 0);
    }

    return { fixed6, plan, run, desired };
  }

  const svgNS = "http://www.w3.org/2000/svg";
  function svg(name, attributes, text) {
    const element = document.createElementNS(svgNS, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    if (text !== undefined) element.textContent = text;
    return element;
  }

  // The error of each plan in a 1 MHz band around desired, one trace per
  // divider, with the divider steps dashed.
  function drawPlot(p, desired) {
    const half = (BAND_POINTS - 1) / 2 * BAND_STEP;
    const first = Math.min(Math.max(desired - half, INT32_MIN), INT32_MAX - 2 * half);
    const points = [];
    for (let i = 0; i < BAND_POINTS; i++) {
      const hz = first + i * BAND_STEP;
      const q = p.plan(hz);
      if (q) points.push({ hz, ndiv: q.ndiv, error: q.pllout - q.desired });
    }
    const box = { left: 96, right: 790, top: 24, bottom: 284 };
    plot.replaceChildren();
    // Each plan a dot, as the errors of neighbouring plans scatter.
    const dot = svg("marker", { id: "dot", markerWidth: 3, markerHeight: 3, refX: 1.5, refY: 1.5,
                                markerUnits: "userSpaceOnUse" });
    dot.appendChild(svg("circle", { class: "dot", cx: 1.5, cy: 1.5, r: 1.1 }));
    const defs = svg("defs", {});
    defs.appendChild(dot);
    plot.appendChild(defs);
    plot.appendChild(svg("rect", { class: "frame", x: box.left, y: box.top,
                                   width: box.right - box.left, height: box.bottom - box.top }));
    const last = first + (BAND_POINTS - 1) * BAND_STEP;
    const x = (hz) => box.left + (hz - first) / (last - first) * (box.right - box.left);
    plot.appendChild(svg("text", { x: box.left, y: 302, "text-anchor": "start" }, `${first} Hz`));
    plot.appendChild(svg("text", { x: box.right, y: 302, "text-anchor": "end" }, `${last} Hz`));
    if (points.length === 0) {
      plot.appendChild(svg("text", { x: 400, y: 160, "text-anchor": "middle" }, "no plan in this band"));
      plot.dataset.points = "0";
      return;
    }
    let low = Math.min(0, ...points.map((q) => q.error));
    let high = Math.max(0, ...points.map((q) => q.error));
    if (high === low) high = low + 1;
    const y = (error) => box.bottom - (error - low) / (high - low) * (box.bottom - box.top);
    plot.appendChild(svg("line", { class: "zero", x1: box.left, x2: box.right, y1: y(0), y2: y(0) }));
    // The error's range, and zero where it is not one of its ends.
    const label = (value, text) => plot.appendChild(
      svg("text", { x: box.left - 6, y: y(value) + 4, "text-anchor": "end" }, text));
    label(high, `${p.fixed6(high)} Hz`);
    label(low, `${p.fixed6(low)} Hz`);
    if (y(0) - y(high) > 14 && y(low) - y(0) > 14) label(0, "0 Hz");
    if (desired >= first && desired <= last) {
      plot.appendChild(svg("line", { class: "desired", x1: x(desired), x2: x(desired), y1: box.top, y2: box.bottom }));
      if (x(desired) - box.left > 130 && box.right - x(desired) > 130) {
        plot.appendChild(svg("text", { x: x(desired), y: 302, "text-anchor": "middle" }, `desired ${desired} Hz`));
      }
    }
    let trace = [];
    const flush = () => {
      if (trace.length) plot.appendChild(svg("polyline", { class: "trace", points: trace.join(" ") }));
      trace = [];
    };
    points.forEach((q, i) => {
      const before = points[i - 1];
      if (before && (before.ndiv !== q.ndiv || q.hz - before.hz !== BAND_STEP)) {
        flush();
        if (before.ndiv !== q.ndiv) {
          const at = x(q.hz).toFixed(1);
          plot.appendChild(svg("line", { class: "step", x1: at, x2: at, y1: box.top, y2: box.bottom }));
          plot.appendChild(svg("text", { class: "step-label", x: at, y: box.top - 6, "text-anchor": "middle" },
                               `ndiv ${q.ndiv}`));
        }
      }
      trace.push(`${x(q.hz).toFixed(1)},${y(q.error).toFixed(1)}`);
    });
    flush();
    plot.dataset.points = String(points.length);
  }

  function update(p, text) {
    const argument = text === null ? null : new TextEncoder().encode(text);
    const result = p.run(argument);
    reportText.textContent = result.out;
    const desired = p.desired(argument);
    if (desired < 0) {
      message.textContent = "Negative frequencies are rejected: synthplan writes nothing for them.";
    } else {
      message.textContent = result.err.replace(/\n$/, "");
    }
    const q = result.status === 0 ? p.plan(desired) : null;
    show("ndiv", q ? String(q.ndiv) : "—");
    show("ftw", q ? q.ftw.toString() : "—");
    show("ftw-hex", q ? "0x" + q.ftw.toString(16).toUpperCase().padStart(8, "0") : "—");
    const error = q ? q.pllout - q.desired : null;
    show("error-hz", q ? p.fixed6(error) : "—");
    show("error-ppm", q ? p.fixed6(error / q.desired * 1e6) : "—");
    drawPlot(p, desired);
  }

  // ?desired=ARG is the command's argument; without it, no argument.
  function argumentFromAddress() {
    return new URLSearchParams(window.location.search).get("desired");
  }

  function keepInAddress(text) {
    const url = new URL(window.location.href);
    if (text === null) url.searchParams.delete("desired");
    else url.searchParams.set("desired", text);
    try {
      window.history.replaceState(null, "", url);
    } catch (e) {
      // Some browsers refuse to change a file:// address; the plan still shows.
    }
  }

  WebAssembly.instantiate(decodeModule(), {}).then(({ instance }) => {
    const p = planner(instance.exports);
    const initial = argumentFromAddress();
    field.value = initial === null ? "" : initial;
    update(p, initial);
    field.addEventListener("input", () => {
      // An emptied field is the command with no argument: the default plan.
      const text = field.value === "" ? null : field.value;
      update(p, text);
      keepInAddress(text);
    });
    document.getElementById("plan-form").addEventListener("submit", (event) => event.preventDefault());
    document.documentElement.dataset.state = "ready";
  }).catch((error) => {
    message.textContent = `The plan module did not load: ${error}`;
    document.documentElement.dataset.state = "failed";
  });
})();
