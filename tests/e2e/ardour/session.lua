-- Drives Ardour's headless Lua session as a user would drive its window, on the dummy audio back-end.
--
--   session.lua create FOLDER NAME RATE   a session with a stereo track "Drums" that runs the plug-in, saved
--   session.lua resave FOLDER NAME        opens a saved session and saves it again
--   session.lua play FOLDER NAME          opens it and saves it again and again while the track plays
--
-- Prints "plug-in latency N" after inserting and "saved" at the end; an error stops it before either.

local action, folder, name = arg[1], arg[2], arg[3]
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "the dummy back-end is hidden")

local function scannedPlugin()
    for plugin in ARDOUR.LuaAPI.list_plugins():iter() do
        if plugin.name == "Brontal 6" and plugin.type == ARDOUR.PluginType.VST3 then
            return plugin
        end
    end
    error("the VST3 plug-in was not scanned")
end

local function insertOnNewTrack(session)
    local found = scannedPlugin()
    local tracks = session:new_audio_track(2, 2, nil, 1, "Drums", ARDOUR.PresentationInfo.max_order,
                                           ARDOUR.TrackMode.Normal, true)
    local track = tracks:front()
    -- As the editor makes new tracks: the plug-in's main pair feeds the track's two outputs, and the lanes' own
    -- outputs stay unused. Without it the track grows to all fourteen outputs and pans them over the master pair.
    track:set_strict_io(true)
    local plugin = ARDOUR.LuaAPI.new_plugin(session, found.unique_id, found.type, "")
    assert(not plugin:isnil(), "the plug-in did not load")
    assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "the track refused the plug-in")
    print("plug-in latency " .. plugin:to_insert():signal_latency())
end

-- Ardour's headless session cannot change the engine's block size or restart it while a session is open: both crash
-- it, with no plug-in in the session too. So this plays at one block size.
local function playWhileSaving(session)
    session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
    for _ = 1, 12 do
        ARDOUR.LuaAPI.usleep(100000)
        session:save_state("", false, false, false, false, false)
    end
    assert(session:transport_rolling(), "the transport stopped")
    session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
    ARDOUR.LuaAPI.usleep(100000)
end

local session
if action == "create" then
    session = create_session(folder, name, tonumber(arg[4]))
    assert(session, "no session made")
    insertOnNewTrack(session)
elseif action == "resave" or action == "play" then
    session = load_session(folder, name)
    assert(session, "the session did not open")
    if action == "play" then
        playWhileSaving(session)
    end
else
    error("no such action: " .. tostring(action))
end

-- What "play" leaves on disk is its last save while the audio ran.
if action ~= "play" then
    session:save_state("", false, false, false, false, false)
end
close_session()
print("saved")
