-- wrk script: every request carries fresh, correctly signed reward reports
-- (each one shot of 3 bubbles for 90 coins) with guids of their own, so each
-- one is checked, credited and stored. Needs TOKEN (or TOKENS) and KEY in the
-- environment.
local bit = require("bit")
local band, bor, bxor, bnot, lshift, rol, tobit, tohex =
  bit.band, bit.bor, bit.bxor, bit.bnot, bit.lshift, bit.rol, bit.tobit, bit.tohex

local function sha1(msg)
  local h0, h1, h2, h3, h4 = 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0
  local bits = #msg * 8
  msg = msg .. "\128" .. string.rep("\0", (55 - #msg) % 64) .. "\0\0\0\0" ..
    string.char(band(bit.rshift(bits, 24), 255), band(bit.rshift(bits, 16), 255),
                band(bit.rshift(bits, 8), 255), band(bits, 255))
  local w = {}
  for chunk = 1, #msg, 64 do
    for i = 0, 15 do
      local a, b, c, d = msg:byte(chunk + i * 4, chunk + i * 4 + 3)
      w[i] = bor(lshift(a, 24), lshift(b, 16), lshift(c, 8), d)
    end
    for i = 16, 79 do w[i] = rol(bxor(w[i - 3], w[i - 8], w[i - 14], w[i - 16]), 1) end
    local a, b, c, d, e = h0, h1, h2, h3, h4
    for i = 0, 79 do
      local f, k
      if i < 20 then f, k = bor(band(b, c), band(bnot(b), d)), 0x5A827999
      elseif i < 40 then f, k = bxor(b, c, d), 0x6ED9EBA1
      elseif i < 60 then f, k = bor(band(b, c), band(b, d), band(c, d)), 0x8F1BBCDC
      else f, k = bxor(b, c, d), 0xCA62C1D6 end
      local temp = tobit(rol(a, 5) + f + e + k + w[i])
      e, d, c, b, a = d, c, rol(b, 30), a, temp
    end
    h0, h1, h2, h3, h4 = tobit(h0 + a), tobit(h1 + b), tobit(h2 + c), tobit(h3 + d), tobit(h4 + e)
  end
  return tohex(h0) .. tohex(h1) .. tohex(h2) .. tohex(h3) .. tohex(h4)
end

local function urlencode(s)
  return (s:gsub("[^%w%-%._~]", function(c) return string.format("%%%02X", c:byte()) end))
end

local threads = 0
local all_threads = {}
function setup(thread)
  threads = threads + 1
  thread:set("thread_id", threads)
  all_threads[threads] = thread
end

function done(summary, latency, requests)
  local m, r = 0, 0
  if os.getenv("GUESTS") ~= "1" then
    -- What the measured span did: a refused report costs the server less
    -- than a credited one, so a fast run of refusals must show.
    for _, t in ipairs(all_threads) do m, r = m + t:get("credited"), r + t:get("uncredited") end
    print(string.format("reward requests: %d credited, %d not", m, r))
    return
  end
  for _, t in ipairs(all_threads) do m, r = m + t:get("made"), r + t:get("refused") end
  print(string.format("guest logins: %d made a player, %d refused (429)", m, r))
end

-- TOKENS (comma-separated) spreads the reports over several players. With
-- SLOTS threads in all (every wrk process's together, this one's numbered
-- from SLOT_BASE), each thread takes its own share of the players whenever
-- there are enough to go round, as a crowd of devices each sending its own
-- reports would; fewer players than threads are shared by all. Guids are
-- unique per thread, so no report is sent twice.
local tokens, key, guid, turn
function init(args)
  local all = {}
  for t in string.gmatch(os.getenv("TOKENS") or os.getenv("TOKEN") or "", "[^,]+") do all[#all + 1] = t end
  local slots = tonumber(os.getenv("SLOTS") or "0")
  local slot = tonumber(os.getenv("SLOT_BASE") or "0") + thread_id - 1
  tokens = {}
  if slots > 0 and #all >= slots then
    for i = 1, #all do if (i - 1) % slots == slot then tokens[#tokens + 1] = all[i] end end
  else
    tokens = all
  end
  key = os.getenv("KEY")
  guid = (slot + 1) * 10000000
  turn = thread_id
  assert(sha1("abc") == "a9993e364706816aba3e25717850c26c9cd0d89d", "sha1 self-check")
end

-- REPORTS (default 1) reports per request, as a device sends the ones it
-- has pending.
local per_request = tonumber(os.getenv("REPORTS") or "1")

-- GUESTS=1: a guest login of a device never seen before instead (needs only
-- KEY), the flood of new players one address can send.
local guests = os.getenv("GUESTS") == "1"
local function guest_login()
  guid = guid + 1
  local args = "bundle_id=bench&timestamp=" .. os.time() .. "&udid=flood-" .. guid .. "&version=3"
  return wrk.format("POST", "/api/user/guest", {
    ["Content-Type"] = "application/x-www-form-urlencoded",
    ["Authorization"] = "",
  }, args .. "&signature=" .. sha1(args .. key))
end

function request()
  if guests then return guest_login() end
  turn = turn % #tokens + 1
  local token = tokens[turn]
  local list = {}
  for i = 1, per_request do
    guid = guid + 1
    list[i] = '{"guid":' .. guid .. ',"origin":1,"bubble_num":3,"free_turntable":0,' ..
      '"rewards":[{"type":2,"amount":"90","fixed_num":0,"level":0}]}'
  end
  local rewards = "[" .. table.concat(list, ",") .. "]"
  local signature = sha1(token .. "rewards=" .. rewards .. key)
  local body = "rewards=" .. urlencode(rewards) .. "&signature=" .. signature
  return wrk.format("POST", "/api/reward/handle", {
    ["Content-Type"] = "application/x-www-form-urlencoded",
    ["Authorization"] = token,
  }, body)
end

made, refused, credited, uncredited = 0, 0, 0, 0
function response(status, headers, body)
  if guests then
    if body:find('"code":0', 1, true) then made = made + 1 end
    if body:find('"code":1429', 1, true) then refused = refused + 1 end
    return
  end
  if body:find('"code":0', 1, true) then
    credited = credited + 1
  else
    if uncredited == 0 then print("unexpected reply: " .. body) end
    uncredited = uncredited + 1
  end
end
