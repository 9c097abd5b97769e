// The game's calls into the page (emscripten --js-library).
//
// - Navigation: the Recast/Detour build of @recast-navigation/wasm, a module
//   of its own that the page (or web/node_run.mjs) loads and hands over as
//   Module.recast before the game starts. nav_recast_web.cpp calls these with
//   pointers into the game's memory; meshes live here, by number.
// - The data folder: after a write the page copies /data to IndexedDB
//   (Module.stackrunDataWritten, set by the page; nothing under node).
// - Typing: while a text field of the game has the focus, a visually hidden
//   input element of the page holds the page's focus (so a phone opens its
//   keyboard) and feeds the game what is typed into it.

mergeInto(LibraryManager.library, {
  $StackRunNav: {
    meshes: {},
    next: 1,
    lib: function () {
      var R = Module['recast'];
      if (!R) throw new Error('navigation: the Recast module was not loaded before the game');
      return R;
    },
    floats: function (ptr, count) {
      var a = [];
      for (var i = 0; i < count; ++i) a.push(HEAPF32[(ptr >> 2) + i]);
      return a;
    },
  },

  // Settings order (floats): cs, ch, bmin xyz, bmax xyz, width, height,
  // walkableSlopeAngle, walkableHeight, walkableClimb, walkableRadius,
  // maxEdgeLen, maxSimplificationError, minRegionArea, mergeRegionArea,
  // maxVertsPerPoly, detailSampleDist, detailSampleMaxError, agentHeight,
  // agentRadius, maxClimb. Footprints (floats): per footprint n, ymin, ymax,
  // then n points. Returns a mesh number, 0 when nothing is walkable, or
  // minus the number of the step that failed.
  stackrun_nav_build__deps: ['$StackRunNav'],
  stackrun_nav_build: function (settingsPtr, vertsPtr, nverts, trisPtr, ntris, floorTris,
                                footPtr, footFloats) {
    var R = StackRunNav.lib();
    var s = StackRunNav.floats(settingsPtr, 29);
    var cs = s[0], ch = s[1], bmin = [s[2], s[3], s[4]], bmax = [s[5], s[6], s[7]];
    var width = s[8], height = s[9], slope = s[10], wHeight = s[11], wClimb = s[12];
    var wRadius = s[13], maxEdgeLen = s[14], maxError = s[15], minRegion = s[16];
    var mergeRegion = s[17], nvp = s[18], sampleDist = s[19], sampleError = s[20];
    var agentHeight = s[21], agentRadius = s[22], maxClimb = s[23];
    var rc = new R.Recast();
    var ctx = new R.rcContext();
    var owned = [];
    function own(o) { owned.push(o); return o; }
    function array(Type, values) {
      var a = own(new Type());
      a.copy(values, values.length);
      return a;
    }
    try {
      var verts = array(R.FloatArray, StackRunNav.floats(vertsPtr, nverts * 3));
      var trisList = [];
      for (var i = 0; i < ntris * 3; ++i) trisList.push(HEAP32[(trisPtr >> 2) + i]);
      var tris = array(R.IntArray, trisList);
      var areaList = [];
      for (var i = 0; i < ntris; ++i) areaList.push(0);
      var areas = array(R.UnsignedCharArray, areaList);

      var hf = rc.allocHeightfield();
      if (!rc.createHeightfield(ctx, hf, width, height, bmin, bmax, cs, ch)) return -1;
      rc.markWalkableTriangles(ctx, slope, verts, nverts, tris, floorTris, areas);
      if (!rc.rasterizeTriangles(ctx, verts, nverts, tris, areas, ntris, hf, wClimb)) return -2;
      rc.filterLowHangingWalkableObstacles(ctx, wClimb, hf);
      rc.filterLedgeSpans(ctx, wHeight, wClimb, hf);
      rc.filterWalkableLowHeightSpans(ctx, wHeight, hf);
      var chf = rc.allocCompactHeightfield();
      var ok = rc.buildCompactHeightfield(ctx, wHeight, wClimb, hf, chf);
      rc.freeHeightfield(hf);
      if (!ok) { rc.freeCompactHeightfield(chf); return -3; }
      var f = StackRunNav.floats(footPtr, footFloats);
      for (var at = 0; at < f.length;) {
        var n = f[at], ymin = f[at + 1], ymax = f[at + 2];
        var hull = array(R.FloatArray, f.slice(at + 3, at + 3 + n * 3));
        rc.markConvexPolyArea(ctx, hull, n, ymin, ymax, 0, chf);
        at += 3 + n * 3;
      }
      var step = 0;
      if (!rc.erodeWalkableArea(ctx, wRadius, chf)) step = -4;
      else if (!rc.buildDistanceField(ctx, chf)) step = -5;
      else if (!rc.buildRegions(ctx, chf, 0, minRegion, mergeRegion)) step = -6;
      if (step) { rc.freeCompactHeightfield(chf); return step; }
      var cset = rc.allocContourSet();
      // 1: tessellate wall edges, as Recast does by default.
      ok = rc.buildContours(ctx, chf, maxError, maxEdgeLen, cset, 1);
      if (!ok) { rc.freeContourSet(cset); rc.freeCompactHeightfield(chf); return -7; }
      var pmesh = rc.allocPolyMesh();
      ok = rc.buildPolyMesh(ctx, cset, nvp, pmesh);
      rc.freeContourSet(cset);
      if (!ok) { rc.freePolyMesh(pmesh); rc.freeCompactHeightfield(chf); return -8; }
      if (pmesh.get_npolys() === 0) { rc.freePolyMesh(pmesh); rc.freeCompactHeightfield(chf); return 0; }
      var dmesh = rc.allocPolyMeshDetail();
      ok = rc.buildPolyMeshDetail(ctx, pmesh, chf, sampleDist, sampleError, dmesh);
      rc.freeCompactHeightfield(chf);
      if (!ok) { rc.freePolyMeshDetail(dmesh); rc.freePolyMesh(pmesh); return -9; }
      for (var i = 0; i < pmesh.get_npolys(); ++i)
        pmesh.set_flags(i, pmesh.get_areas(i) === 63 ? 1 : 0);  // walkable area: walk flag

      var params = own(new R.dtNavMeshCreateParams());
      var builder = own(new R.DetourNavMeshBuilder());
      builder.setPolyMeshCreateParams(params, pmesh);
      builder.setPolyMeshDetailCreateParams(params, dmesh);
      params.set_walkableHeight(agentHeight);
      params.set_walkableRadius(agentRadius);
      params.set_walkableClimb(maxClimb);
      for (var i = 0; i < 3; ++i) {
        params.set_bmin(i, pmesh.get_bmin(i));
        params.set_bmax(i, pmesh.get_bmax(i));
      }
      params.set_cs(cs);
      params.set_ch(ch);
      params.set_buildBvTree(true);
      var created = builder.createNavMeshData(params);
      var built = created.get_success();
      var data = created.get_navMeshData();
      rc.freePolyMeshDetail(dmesh);
      rc.freePolyMesh(pmesh);
      if (!built) return -10;
      var mesh = new R.NavMesh();
      if (!mesh.initSolo(data)) { mesh.destroy(); return -11; }
      var query = new R.NavMeshQuery();
      var detour = new R.Detour();
      if (detour.statusFailed(query.init(mesh, 2048))) { query.destroy(); mesh.destroy(); return -12; }
      var filter = new R.dtQueryFilter();
      filter.setIncludeFlags(1);
      filter.setExcludeFlags(0);
      var id = StackRunNav.next++;
      StackRunNav.meshes[id] = { mesh: mesh, query: query, filter: filter, detour: detour };
      return id;
    } finally {
      for (var i = 0; i < owned.length; ++i) R.destroy(owned[i]);
      R.destroy(ctx);
      R.destroy(rc);
    }
  },

  stackrun_nav_free__deps: ['$StackRunNav'],
  stackrun_nav_free: function (id) {
    var m = StackRunNav.meshes[id];
    if (!m) return;
    var R = StackRunNav.lib();
    m.query.destroy();
    m.mesh.destroy();
    R.destroy(m.filter);
    R.destroy(m.detour);
    delete StackRunNav.meshes[id];
  },

  // Writes the nearest point to outPtr; returns its polygon (0: none).
  stackrun_nav_nearest__deps: ['$StackRunNav'],
  stackrun_nav_nearest: function (id, posPtr, extPtr, outPtr) {
    var m = StackRunNav.meshes[id];
    if (!m) return 0;
    var R = StackRunNav.lib();
    var ref = new R.UnsignedIntRef(), point = new R.Vec3(), over = new R.BoolRef();
    try {
      m.query.findNearestPoly(StackRunNav.floats(posPtr, 3), StackRunNav.floats(extPtr, 3),
                              m.filter, ref, point, over);
      HEAPF32[(outPtr >> 2)] = point.get_x();
      HEAPF32[(outPtr >> 2) + 1] = point.get_y();
      HEAPF32[(outPtr >> 2) + 2] = point.get_z();
      return ref.value >>> 0;
    } finally {
      R.destroy(ref); R.destroy(point); R.destroy(over);
    }
  },

  // Corners (x, y, z each) to cornersPtr, at most maxCorners; returns their
  // count (0: no path), with *partialPtr set when the goal cannot be reached.
  stackrun_nav_path__deps: ['$StackRunNav'],
  stackrun_nav_path: function (id, fromPtr, toPtr, extPtr, maxPolys, cornersPtr, maxCorners,
                               partialPtr) {
    var m = StackRunNav.meshes[id];
    if (!m) return 0;
    var R = StackRunNav.lib();
    var temps = [];
    function t(o) { temps.push(o); return o; }
    try {
      var ext = StackRunNav.floats(extPtr, 3);
      function nearest(p) {
        var ref = t(new R.UnsignedIntRef()), point = t(new R.Vec3()), over = t(new R.BoolRef());
        m.query.findNearestPoly(p, ext, m.filter, ref, point, over);
        return { ref: ref.value >>> 0, point: [point.get_x(), point.get_y(), point.get_z()] };
      }
      var start = nearest(StackRunNav.floats(fromPtr, 3));
      var end = nearest(StackRunNav.floats(toPtr, 3));
      if (!start.ref || !end.ref) return 0;
      var polys = t(new R.UnsignedIntArray());
      var st = m.query.findPath(start.ref, end.ref, start.point, end.point, m.filter, polys, maxPolys);
      var npolys = polys.get_size();
      if (m.detour.statusFailed(st) || npolys === 0) return 0;
      var last = polys.get(npolys - 1) >>> 0;
      var partial = m.detour.statusDetail(st, m.detour.get_PARTIAL_RESULT()) || last !== end.ref;
      var goal = end.point;
      if (last !== end.ref) {
        // The goal is not reachable: head for the nearest point of the last polygon.
        var closest = t(new R.Vec3()), over = t(new R.BoolRef());
        if (m.detour.statusSucceed(m.query.closestPointOnPoly(last, goal, closest, over)))
          goal = [closest.get_x(), closest.get_y(), closest.get_z()];
      }
      var points = t(new R.FloatArray()), flags = t(new R.UnsignedCharArray());
      var refs = t(new R.UnsignedIntArray()), count = t(new R.IntRef());
      points.resize(maxCorners * 3);
      flags.resize(maxCorners);
      refs.resize(maxCorners);
      st = m.query.findStraightPath(start.point, goal, polys, points, flags, refs, count,
                                    maxCorners, 0);
      var n = count.value;
      if (m.detour.statusFailed(st) || n === 0) return 0;
      for (var i = 0; i < n * 3; ++i) HEAPF32[(cornersPtr >> 2) + i] = points.get(i);
      HEAP32[partialPtr >> 2] = partial ? 1 : 0;
      return n;
    } finally {
      for (var i = 0; i < temps.length; ++i) R.destroy(temps[i]);
    }
  },

  // The walkable polygons as triangles: with outPtr 0, returns how many
  // floats they take; else writes them there.
  stackrun_nav_triangles__deps: ['$StackRunNav'],
  stackrun_nav_triangles: function (id, outPtr) {
    var m = StackRunNav.meshes[id];
    if (!m) return 0;
    var out = [];
    var mesh = m.mesh;
    for (var t = 0; t < mesh.getMaxTiles(); ++t) {
      var tile = mesh.getTile(t);
      var header = tile.get_header();
      if (!header || !StackRunNav.lib().getPointer(header)) continue;
      for (var i = 0; i < header.get_polyCount(); ++i) {
        var p = tile.get_polys(i);
        if (p.getType() !== 0) continue;  // ground polygons only
        var v = function (k) {
          var at = p.get_verts(k) * 3;
          out.push(tile.get_verts(at), tile.get_verts(at + 1), tile.get_verts(at + 2));
        };
        for (var k = 2; k < p.get_vertCount(); ++k) { v(0); v(k - 1); v(k); }
      }
    }
    if (outPtr) for (var i = 0; i < out.length; ++i) HEAPF32[(outPtr >> 2) + i] = out[i];
    return out.length;
  },

  // The finger on a touch screen: the first touch down on the canvas, until
  // it lifts, in canvas pixels (kind 0 down, 1 move, 2 up). GLFW's own touch
  // handling reads no touch position, so it is taken off the canvas.
  stackrun_listen_touches__deps: ['$GLFW'],
  stackrun_listen_touches: function (fn, user) {
    var canvas = Module['canvas'];
    canvas.removeEventListener('touchmove', GLFW.onMousemove, true);
    canvas.removeEventListener('touchstart', GLFW.onMouseButtonDown, true);
    canvas.removeEventListener('touchcancel', GLFW.onMouseButtonUp, true);
    canvas.removeEventListener('touchend', GLFW.onMouseButtonUp, true);
    var finger = null;
    function send(kind, touch) {
      var rect = canvas.getBoundingClientRect();
      var x = (touch.clientX - rect.left) * (canvas.width / Math.max(1, rect.width));
      var y = (touch.clientY - rect.top) * (canvas.height / Math.max(1, rect.height));
      {{{ makeDynCall('viidd', 'fn') }}}(user, kind, x, y);
    }
    function find(list) {
      for (var i = 0; i < list.length; ++i) if (list[i].identifier === finger) return list[i];
      return null;
    }
    function listen(type, handler) {
      canvas.addEventListener(type, function (e) {
        e.preventDefault();  // no mouse events made up after the touch
        handler(e);
      }, { passive: false });
    }
    listen('touchstart', function (e) {
      if (finger !== null) return;
      var t = e.changedTouches[0];
      finger = t.identifier;
      send(0, t);
    });
    listen('touchmove', function (e) {
      var t = find(e.changedTouches);
      if (t) send(1, t);
    });
    function lift(e) {
      var t = find(e.changedTouches);
      if (!t) return;
      send(2, t);
      finger = null;
    }
    listen('touchend', lift);
    listen('touchcancel', lift);
  },

  // The canvas at this many pixels, and GLFW's window and framebuffer with it
  // (glfwSetWindowSize would ask for full screen when the size is the
  // screen's, as on a phone at pixel ratio 1).
  stackrun_fit_canvas__deps: ['$GLFW'],
  stackrun_fit_canvas: function (width, height) {
    var canvas = Module['canvas'];
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    var win = GLFW.active;
    if (win && (win.width !== width || win.height !== height)) {
      win.width = width;
      win.height = height;
      GLFW.onWindowSizeChanged();
      GLFW.onFramebufferSizeChanged();
    }
  },

  $StackRunText: { input: null, editing: false, setValue: null },

  // Text for the game: fn(user, code point), -1 a backspace, -2 the enter
  // key (the typing ends). The element's value mirrors the game's field, so
  // what a keyboard changes (letters, deletions, autocorrect) is the
  // difference between the two.
  stackrun_listen_text__deps: ['$GLFW', '$StackRunText'],
  stackrun_listen_text: function (fn, user) {
    // GLFW's own keyboard listeners would type a second time and keep the
    // backspace from the element.
    window.removeEventListener('keydown', GLFW.onKeydown, true);
    window.removeEventListener('keypress', GLFW.onKeyPress, true);
    window.removeEventListener('keyup', GLFW.onKeyup, true);
    var input = document.createElement('input');
    input.type = 'text';
    input.id = 'stackrun-text';
    input.setAttribute('autocomplete', 'off');
    input.setAttribute('enterkeyhint', 'done');
    input.setAttribute('aria-label', 'Text for the game');
    // Out of sight but focusable (display:none or visibility:hidden would not
    // take the focus); 16px type keeps phones from zooming in on it.
    input.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;margin:0;' +
      'padding:0;border:0;opacity:0;font-size:16px;pointer-events:none;caret-color:transparent';
    document.body.appendChild(input);
    var typed = '';  // the value as the game has it
    function send(cp) { {{{ makeDynCall('vii', 'fn') }}}(user, cp); }
    function sync() {
      var was = Array.from(typed), now = Array.from(input.value), same = 0;
      while (same < was.length && same < now.length && was[same] === now[same]) same++;
      for (var i = same; i < was.length; ++i) send(-1);
      for (var i = same; i < now.length; ++i) send(now[i].codePointAt(0));
      typed = input.value;
    }
    StackRunText.input = input;
    StackRunText.setValue = function (v) { input.value = v; typed = v; };
    input.addEventListener('input', function () { if (StackRunText.editing) sync(); });
    input.addEventListener('keydown', function (e) {
      if (e.key !== 'Enter' || !StackRunText.editing) return;
      e.preventDefault();
      sync();
      StackRunText.editing = false;
      send(-2);
      input.blur();
    });
    // The focus went elsewhere (another element, another tab): the typing ends.
    input.addEventListener('blur', function () {
      if (!StackRunText.editing) return;
      StackRunText.editing = false;
      send(-2);
    });
  },

  // The game's text field took the focus (with its text) or let it go.
  stackrun_edit_text__deps: ['$StackRunText'],
  stackrun_edit_text: function (editing, text) {
    var input = StackRunText.input;
    if (!input) return;
    if (editing) {
      var value = UTF8ToString(text);
      if (input.value !== value) StackRunText.setValue(value);
      StackRunText.editing = true;
      if (document.activeElement !== input) input.focus({ preventScroll: true });
    } else {
      StackRunText.editing = false;
      if (document.activeElement === input) input.blur();
    }
  },

  stackrun_show_failure: function (what) {
    if (Module['stackrunFailed']) Module['stackrunFailed'](UTF8ToString(what));
  },

  stackrun_data_written: function () {
    if (Module['stackrunDataWritten']) Module['stackrunDataWritten']();
  },
});
