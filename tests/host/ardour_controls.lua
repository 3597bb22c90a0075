-- Run by ardour_controls.sh through ardour7-lua (headless, dummy backend); not a script for Ardour's GUI.
-- arg[1]: a Lua file returning what the plug-in's dsp.ttl declares and which controls to turn:
--   { uri, session_folder, expected_count, controls = { { index, symbol, name, default, min, max }, ... },
--     enabled_port, switch = { { symbol, value }, ... }, freq = { symbol, value }, gain = { symbol, value } }
-- Prints what Ardour shows, one "ok: ..." or "FAIL: ..." line per check and "END" once every check
-- has run; the shell script counts them.
local setup = dofile (arg[1])

local PROPERTY_AUTOMATION = 8 -- ARDOUR::PluginPropertyAutomation, not exported to Lua
local NO_GROUP = PBD.GroupControlDisposition.NoGroup
local passes, failures = 0, 0

local function check (condition, message)
	if condition then
		print ("ok: " .. message)
		passes = passes + 1
	else
		print ("FAIL: " .. message)
		failures = failures + 1
	end
	return condition
end

local function close_enough (value, expected)
	return value ~= nil and math.abs (value - expected) <= 1e-5 + 1e-4 * math.abs (expected)
end

local function fmt (v)
	if v == nil then return "none" end
	return string.format ("%.6g", v)
end

local declared = {} -- symbol -> what dsp.ttl declares
local by_port = {}  -- port index -> symbol
for _, c in ipairs (setup.controls) do
	declared[c.symbol] = c
	by_port[c.index] = c.symbol
end

-- Everything Ardour offers as a control of the plug-in: its input control ports (the plug-in
-- parameter API: parameter_count, parameter_is_control, parameter_is_input, get_parameter_descriptor),
-- and the LV2 patch properties it also shows. The lv2:enabled port and controls Ardour names "hidden"
-- (such as lv2:freeWheeling) are returned apart.
local function controls_of (proc)
	local plugin = proc:to_insert ():plugin (0)
	local automatable = proc:to_automatable ()
	local shown, hidden = {}, {}
	for port = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_control (port) and plugin:parameter_is_input (port) then
			local _, refs = plugin:get_parameter_descriptor (port, ARDOUR.ParameterDescriptor ())
			local ac = automatable:automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, port), false)
			local entry = { port = port, symbol = by_port[port] or ("port" .. port), label = refs[2].label, ac = ac }
			if ac:isnil () or ac:name () == "hidden" or port == setup.enabled_port then
				hidden[#hidden + 1] = entry
			else
				shown[#shown + 1] = entry
			end
		end
	end
	local properties = {}
	for parameter in automatable:all_automatable_params ():iter () do
		if parameter:type () == PROPERTY_AUTOMATION then
			local ac = automatable:automation_control (parameter, false)
			-- Ardour names a property control "property-<property URI>"; the URI ends in ":<symbol>".
			properties[#properties + 1] = { property = parameter:id (), symbol = ac:name ():match (":([%w_]+)$") or ac:name (),
			                                label = ac:desc ().label, ac = ac }
		end
	end
	table.sort (properties, function (a, b) return a.property < b.property end)
	for _, entry in ipairs (properties) do
		shown[#shown + 1] = entry
	end
	local by_symbol = {}
	for _, entry in ipairs (shown) do
		by_symbol[entry.symbol] = entry
	end
	return shown, hidden, by_symbol
end

local function show (title, shown, hidden)
	print (string.format ("%s: Ardour shows %d controls", title, #shown))
	for _, e in ipairs (shown) do
		local where = e.port and ("port " .. e.port) or ("property " .. e.property)
		local d = declared[e.symbol]
		print (string.format ("  %-12s %-14s %-16s = %-10s (dsp.ttl default %s)", where, e.symbol, e.label,
		                      fmt (e.ac:get_value ()), d and fmt (d.default) or "-"))
	end
	for _, e in ipairs (hidden) do
		local what = e.port == setup.enabled_port and "lv2:enabled port" or "hidden"
		local state = e.ac:isnil () and "no control" or string.format ("%s = %s", e.ac:name (), fmt (e.ac:get_value ()))
		print (string.format ("  %s: port %d \"%s\", Ardour's control %s", what, e.port, e.label, state))
	end
end

local function value_of (by_symbol, symbol)
	local e = by_symbol[symbol]
	if e == nil then return nil end
	return e.ac:get_value ()
end

local function set (by_symbol, symbol, value)
	local e = by_symbol[symbol]
	if e == nil then
		check (false, "Ardour has a control for " .. symbol)
		return
	end
	e.ac:set_value (value, NO_GROUP)
end

-- The highest peak of the two channels after the track's fader (the fader is at 0 dB), once it has
-- settled: the meter follows a rise at once and falls at its fall-off rate, the generator ramps its
-- amplitude. Polls for eight equal readings in a row, for 15 s at most.
local function level (route)
	local meter = route:peak_meter ()
	local last, same = nil, 0
	for _ = 1, 300 do
		ARDOUR.LuaAPI.usleep (50000)
		local v = math.max (meter:meter_level (0, ARDOUR.MeterType.MeterPeak), meter:meter_level (1, ARDOUR.MeterType.MeterPeak))
		if last ~= nil and math.abs (v - last) < 0.02 then
			same = same + 1
			if same >= 8 then return v end
		else
			same = 0
		end
		last = v
	end
	print ("the level did not settle; last reading " .. fmt (last))
	return last
end

local function measure (route, what)
	local v = level (route)
	print (string.format ("level: %-52s %s dBFS", what, fmt (v)))
	return v
end

local function find_plugin (route, uri)
	local i = 0
	while true do
		local proc = route:nth_plugin (i)
		if proc:isnil () then return nil end
		if proc:to_insert ():plugin (0):unique_id () == uri then return proc end
		i = i + 1
	end
end

local function finish ()
	print (string.format ("checks: %d passed, %d failed", passes, failures))
	print ("END")
	io.stdout:flush ()
end

-- 1. A fresh session with one stereo track: Ardour's sine generator, then the plug-in.
if AudioEngine:set_backend ("None (Dummy)", "", "") == nil then
	check (false, "the dummy backend starts")
	finish ()
	return
end
if create_session (setup.session_folder, "controls", 48000) == nil then
	check (false, "a session is created")
	finish ()
	return
end
local track = Session:new_audio_track (2, 2, nil, 1, "EQ", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
local eq = ARDOUR.LuaAPI.new_plugin (Session, setup.uri, ARDOUR.PluginType.LV2, "")
if not check (not eq:isnil () and eq:to_insert ():plugin (0):unique_id () == setup.uri, "Ardour loads " .. setup.uri) then
	finish ()
	return
end
track:add_processor_by_index (eq, 0, nil, true)
-- SinGen: Ardour's own generator (a Lua DSP script it ships), a 1 kHz sine at -18 dBFS on both channels.
local generator = ARDOUR.LuaAPI.new_luaproc (Session, "SinGen")
if not check (not generator:isnil (), "Ardour's SinGen generator loads") then
	finish ()
	return
end
track:add_processor_by_index (generator, 0, nil, true)
check (track:nth_plugin (0):name () == "SinGen" and track:nth_plugin (1):to_insert ():plugin (0):unique_id () == setup.uri, "the generator comes before the plug-in")

-- 2. The controls Ardour shows after insertion hold the factory values dsp.ttl declares, in real units.
local shown, hidden, by_symbol = controls_of (eq)
show ("after insertion", shown, hidden)
check (#setup.controls == setup.expected_count,
       string.format ("dsp.ttl declares %d input control ports besides the designated ones (expected %d)", #setup.controls, setup.expected_count))
check (#shown == setup.expected_count, string.format ("Ardour shows %d controls (expected %d)", #shown, setup.expected_count))
local wrong, missing, nonzero = {}, {}, 0
for _, c in ipairs (setup.controls) do
	local e = by_symbol[c.symbol]
	if e == nil or e.label ~= c.name then
		missing[#missing + 1] = c.symbol
	elseif not close_enough (e.ac:get_value (), c.default) then
		wrong[#wrong + 1] = string.format ("%s = %s, not %s", c.symbol, fmt (e.ac:get_value ()), fmt (c.default))
	end
end
for _, e in ipairs (shown) do
	if e.ac:get_value () ~= 0 then nonzero = nonzero + 1 end
end
check (#missing == 0, "every declared port is shown under its symbol and name" .. (#missing > 0 and (": missing " .. table.concat (missing, ", ")) or ""))
check (#wrong == 0, "every control shows its dsp.ttl default" .. (#wrong > 0 and (": " .. table.concat (wrong, "; ")) or ""))
check (#shown > 0 and nonzero > 0, string.format ("not every value is 0.0 (%d of %d are not)", nonzero, #shown))

-- 3. The sound follows the controls: switched off, the band's boost leaves the sine alone;
--    switched on, the boost at the sine's frequency raises it by about its gain.
local flat_gain = declared[setup.gain.symbol] and declared[setup.gain.symbol].default or value_of (by_symbol, setup.gain.symbol)
local off_flat = measure (track, "factory settings")
set (by_symbol, setup.freq.symbol, setup.freq.value)
set (by_symbol, setup.gain.symbol, setup.gain.value)
local off_boost = measure (track, string.format ("%s=%s, %s=%s, switched off", setup.freq.symbol, fmt (setup.freq.value), setup.gain.symbol, fmt (setup.gain.value)))
check (off_flat and off_boost and math.abs (off_boost - off_flat) < 0.5,
       string.format ("switched off, the boost changes nothing (%s dB)", fmt (off_boost and off_flat and off_boost - off_flat)))
for _, s in ipairs (setup.switch) do
	set (by_symbol, s.symbol, s.value)
end
if flat_gain ~= nil then set (by_symbol, setup.gain.symbol, flat_gain) end
local on_flat = measure (track, string.format ("switched on, %s=%s", setup.gain.symbol, fmt (flat_gain)))
set (by_symbol, setup.gain.symbol, setup.gain.value)
local on_boost = measure (track, string.format ("switched on, %s=%s", setup.gain.symbol, fmt (setup.gain.value)))
check (on_flat and on_boost and on_boost - on_flat > 9 and on_boost - on_flat < 15,
       string.format ("switched on, the boost raises the sine by %s dB (expected 9..15)", fmt (on_boost and on_flat and on_boost - on_flat)))

-- Ardour's bypass: with a designated lv2:enabled port it keeps running the plug-in and clears that port.
local insert = eq:to_insert ()
insert:enable (false)
local bypassed = measure (track, "bypassed in Ardour")
for _, e in ipairs (hidden) do
	if e.port == setup.enabled_port and not e.ac:isnil () then
		print (string.format ("bypass: the lv2:enabled port (%s) reads %s while Ardour bypasses the plug-in", e.ac:name (), fmt (e.ac:get_value ())))
	end
end
check (bypassed and off_flat and math.abs (bypassed - off_flat) < 0.5,
       string.format ("bypassed, the sine is as it came in (%s dB from the factory settings' level)", fmt (bypassed and off_flat and bypassed - off_flat)))
insert:enable (true)

-- 4. Save, close, load again: the three values come back, and so does the sound.
local changed = { setup.freq, setup.gain }
for _, s in ipairs (setup.switch) do changed[#changed + 1] = s end
Session:save_state ("", false, false, false, false, false)
close_session ()
if load_session (setup.session_folder, "controls") == nil then
	check (false, "the saved session loads")
	finish ()
	return
end
track = Session:route_by_name ("EQ")
eq = find_plugin (track, setup.uri)
if not check (eq ~= nil, "the reloaded track holds the plug-in") then
	finish ()
	return
end
shown, hidden, by_symbol = controls_of (eq)
show ("after reloading", shown, hidden)
for _, s in ipairs (changed) do
	check (close_enough (value_of (by_symbol, s.symbol), s.value),
	       string.format ("after reloading %s = %s (set to %s)", s.symbol, fmt (value_of (by_symbol, s.symbol)), fmt (s.value)))
end
local reloaded = measure (track, "after reloading")
check (reloaded and on_flat and on_boost and reloaded - on_flat > 9 and math.abs (reloaded - on_boost) < 0.5,
       string.format ("after reloading the sine is boosted as before (%s dB over flat, %s dB before)",
                      fmt (reloaded and on_flat and reloaded - on_flat), fmt (on_boost and on_flat and on_boost - on_flat)))

-- 5. Ardour's reset to default on one control (what its generic controls do: set the control's normal value).
local gain_control = by_symbol[setup.gain.symbol]
if check (gain_control ~= nil, "the reloaded plug-in has a control for " .. setup.gain.symbol) then
	gain_control.ac:set_value (gain_control.ac:normal (), NO_GROUP)
	local expected = declared[setup.gain.symbol] and declared[setup.gain.symbol].default
	check (expected ~= nil and close_enough (gain_control.ac:get_value (), expected),
	       string.format ("after a reset %s = %s (dsp.ttl default %s)", setup.gain.symbol, fmt (gain_control.ac:get_value ()), fmt (expected)))
	local reset = measure (track, "after resetting " .. setup.gain.symbol)
	check (reset and on_flat and math.abs (reset - on_flat) < 0.5,
	       string.format ("after the reset the sine is flat again (%s dB from flat)", fmt (reset and on_flat and reset - on_flat)))
end

-- 6. The plug-in window's "Reset" (every control back to its default).
eq:to_insert ():reset_parameters_to_default ()
shown, hidden, by_symbol = controls_of (eq)
wrong = {}
for _, c in ipairs (setup.controls) do
	local v = value_of (by_symbol, c.symbol)
	if not close_enough (v, c.default) then
		wrong[#wrong + 1] = string.format ("%s = %s, not %s", c.symbol, fmt (v), fmt (c.default))
	end
end
check (#setup.controls > 0 and #wrong == 0, "after Ardour's reset of the plug-in every control shows its dsp.ttl default"
       .. (#wrong > 0 and (": " .. table.concat (wrong, "; ")) or ""))

finish ()
close_session ()
