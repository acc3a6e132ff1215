#!/usr/bin/env python3
"""Writes the binary seed corpora of the fuzz targets (the text seeds are kept by hand).

Run from this folder after a change of a format; the seeds are checked in.
"""
import os
import struct

STREAM_KEY = 0x3C5A7E91
TYPES = [  # the order of kTypes in FuzzPluginAnswers.cpp
    "SPI.Irvak.L3.02", "SPI.Irvak.W6.01", "SPI.Irvak.R3.03", "SPI.Irvak.R6.03", "SPI.PV.02",
    "SPI.PV.01", "SPI.Irvak.R6CDMA.02", "SPI.Irvak.L3", "SPI.Irvak.R6", "SPI.Irvak.R3.02",
    "SPI.Irvak.R6.02", "SPI.Irvak.R6CDMA", "SPI.LMR.01", "SPI.Irvak.N3", "PKP.Irvak.R6",
    "PKP.Irvak.R6.02", "PKP.Irvak.R6CDMA", "PKP.Irvak.R6CDMA.02", "PKP.Irvak.R3.02",
    "PKP.Irvak.W6.01", "PKP.Irvak.R3.03", "PKP.Irvak.R6.03", "PKP.DRV.05.02", "PKP.Irvak.N3",
    "PKP.Irvak.L3", "PKP.Irvak.L3.02", "PKP.LMR.01", "PKP.PV.01", "PKP.PV.02", "PKP.TOLB",
    "PAR.Irvak.R6.03", "PAR.Irvak.R3.03", "PAR.Irvak.W6.01", "PAR.Irvak.R6", "PAR.Irvak.R6.02",
    "PAR.Irvak.R6CDMA", "PAR.Irvak.R6CDMA.02", "PAR.Irvak.R3.02", "PAR.Irvak.N3",
    "PAR.DRV.05.02", "PAR.Irvak.L3.02", "PAR.Irvak.L3", "PAR.LMR.01", "PAR.PV.01", "PAR.PV.02",
    "EXT.LN.01", "EXT.ETHERNET", "EXT.RIROVID", "EXT.VR.01", "EXT.PX", "EXT.KA.01",
    "BUS.CONTROL"]


def scramble(data, key):
    state, out = key & 0xFFFFFFFF, bytearray()
    for b in data:
        c = b ^ (((state >> 7) ^ (state >> 19)) & 0xFF)
        out.append(c)
        state = ((state << 8) | {0: 0x5A, 0xFF: 0xA5}.get(c, c)) & 0xFFFFFFFF
    return bytes(out)


def crc16(data):
    crc = 0
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def u32(v): return struct.pack("<I", v & 0xFFFFFFFF)
def i16(v): return struct.pack("<h", v)
def text(s): b = s.encode("cp1251"); return u32(len(b)) + b
def data(b): return u32(len(b)) + b
TIME = bytes([5, 4, 3, 2, 1]) + struct.pack("<H", 2024) + b"\0"


def write(target, name, content):
    os.makedirs(os.path.join("corpus", target), exist_ok=True)
    with open(os.path.join("corpus", target, name), "wb") as f:
        f.write(content)


def stream_frame(payload, direction=2):
    return b"RVRV" + struct.pack("<HBB", len(payload) + 4, 16, direction) + scramble(payload, STREAM_KEY)


def golden(path):
    out = bytearray()
    for line in open(path, encoding="utf-8"):
        head, sep, _ = line.partition("|")
        if ":" in head and head[:4].strip().isalnum() and head[4:5] == ":":
            out += bytes(int(x, 16) for x in head[5:].split())
    return bytes(out)


records = {
    0: TIME + u32(4294967295) + i16(2) + i16(4) + u32(7) + u32(8) + u32(9) + u32(10) +
       text("Тревога  шлейф 1") + u32(1) + u32(2) + i16(1) + i16(2) + i16(3) + i16(4) + i16(5) +
       i16(-1) + u32(100) + u32(0xFFFFFFFF) + i16(1) + i16(2) + i16(3) + data(b"\x0a\x1b\xff"),
    1: u32(1) + u32(2) + u32(3) + u32(4) + u32(100) + u32(1) + u32(5) + u32(0) + u32(60) + u32(0) +
       text("Склад") + text("") + text("1234") + text("a=1;b=2") + data(b"") + u32(1) + u32(3) +
       u32(0) + u32(9) + u32(0xFFFFFFFF) + TIME,
    2: u32(1) + u32(100) + u32(7) + u32(0) + text("Прибор") + text("d") + text("p") + text("s") +
       text("i") + data(b"\x01\x02") + u32(2) + TIME,
    3: u32(1) + u32(2) + text("Группа") + text("") + text("") + u32(1) + u32(2) + u32(3) + u32(4),
    4: u32(1) + u32(2) + u32(0) + u32(1) + u32(3) + text("Пин") + text("x>1") + text("") +
       text("") + u32(1) + u32(0) + text("7"),
    5: u32(1) + u32(2) + u32(3) + u32(4) + u32(5) + text("Датчик") + text("") + u32(10),
    6: u32(1) + u32(2) + u32(3) + u32(4) + u32(5) + text("Клиент") + text("") + u32(0),
    7: u32(1) + u32(2) + u32(3) + u32(4) + u32(5) + text("Расписание") + text("") + TIME + u32(127) +
       u32(0),
    8: u32(1) + u32(2) + u32(3) + u32(4) + u32(5) + text("План") + text("") + text("") + text("1,2") +
       data(b"\x89PNG"),
    9: u32(7) + b"".join(u32(i) for i in range(1, 10)) + text("Текст 1") + text("") + data(b"\x00") +
       u32(2) + u32(10) + TIME,
}
for kind, body in records.items():
    write("station_records", "kind-%d.bin" % kind, bytes([kind]) + body + body)
    if kind <= 2:
        write("server_texts", "binary-kind-%d.bin" % kind, body)

header = lambda t, total, length, count, index: (b"IRVS" + u32(t) + u32(total) + u32(length) +
                                                 u32(0) + u32(count) + u32(index))
write("station_frames", "one-fragment.bin", b"\0" + header(3, 5, 5, 1, 0) + b"hello" +
      header(1, 0, 0, 1, 0))
write("station_frames", "two-fragments-small.bin", b"\1" + header(2, 20, 16, 2, 0) + bytes(16) +
      header(2, 20, 4, 2, 1) + b"tail")
write("station_frames", "bad-magic.bin", b"\0IRVX" + bytes(24))
write("station_reassembly", "three-fragments.bin",
      bytes([2, 10, 3, 0, 4]) + b"abcd" + bytes([2, 10, 3, 1, 4]) + b"efgh" + bytes([2, 10, 3, 2, 2]) + b"ij")
write("station_reassembly", "out-of-order.bin", bytes([3, 4, 2, 1, 2]) + b"ab" + bytes([3, 4, 2, 0, 5]) + b"abcde")

answer = bytes([0x11, 0x22]) + b"\x09" + bytes([0x40, 0x00]) + b"\x06\x00\x10\x00\x00\x00"
write("stream_frames", "answer-frame.bin", b"\x07" + stream_frame(answer))
write("stream_frames", "two-frames.bin", b"\x00" + stream_frame(answer) + stream_frame(b"\x01\x02", 1))
write("stream_frames", "cut-frame.bin", b"\x03" + stream_frame(answer)[:-3])
write("stream_frames", "empty-frame.bin", b"\x00" + b"RVRV\x04\x00\x10\x02")
for name, address, code, body in (("command-answer", 0xFF, 28, b"\x00\x01\x02\x03\x04"),
                                  ("addressed-answer", 3, 64, b"\x00" + bytes(6) + b"\x02" + bytes(24)),
                                  ("refused-answer", 0xFF, 27, b"\x05")):
    key = 0x12345678
    plain = (bytes([address]) if address != 0xFF else b"") + bytes([code]) + body
    plain += struct.pack("<H", crc16(plain))
    write("device_answers", name + ".bin", bytes([address, code]) + struct.pack("<I", key) + scramble(plain, key))
write("device_answers", "firmware-request.bin", b"\xff\x00" + u32(0) + u32(3) + u32(4) + b"\x01\x02\x03\x04")
write("device_answers", "acknowledgements.bin", b"\xff\x00" + u32(0) + b"\x06\x17\x05\x43\x06")

report = lambda kind, payload: bytes([len(payload) + 2, kind]) + payload
frame = stream_frame(answer)
write("usb_reports", "data-reports.bin", bytes([len(frame[:30]) + 2]) + report(1, frame[:30]) +
      bytes([len(frame[30:]) + 2]) + report(1, frame[30:]))
write("usb_reports", "short-and-long.bin", b"\x01\x05" + b"\x40" + bytes([70, 1]) + bytes(62) + b"\x02\x02\x00")

write("event_records", "log-page.bin", b"\x01" + bytes(6) +
      b"\x02" + u32(0x1234567) + u32(100) + b"\x01" + struct.pack("<H", 5) + u32(7) + b"\x02\x03" +
      struct.pack("<H", 0x1301) + b"\x04\x03" + b"\x10\x27\x80" +
      b"\x07" + u32(0x89ABCDE) + struct.pack("<H", 17) + b"\x02\x04" + struct.pack("<f", 12.5) +
      b"\x08" + u32(0) + b"\x05" + "Старт".encode("cp1251") + b"\x03" + bytes(7) + b"\x04" + bytes(9))
write("event_records", "values.bin", b"\x05" + b"\x07" + u32(1) + struct.pack("<H", 1) + b"\x08\x08" +
      bytes(range(8)) + b"\x07" + u32(1) + struct.pack("<H", 1) + b"\x03\x02" + b"ab")

golden_dir = "../../plugins/panel/codecs/tests/golden"
for name, type_id in (("par_gen1_key_base", "PAR.Irvak.N3"), ("par_gen2_record", "PAR.Irvak.R6.03"),
                      ("pkp_r6_loop_block", "PKP.Irvak.R6"), ("pkp_tolb_channel_block", "PKP.TOLB"),
                      ("ext_ethernet_block", "EXT.ETHERNET"), ("ext_px_block", "EXT.PX"),
                      ("pkp_l3_02_output_record", "PKP.Irvak.L3.02"), ("par_drv_block", "PAR.DRV.05.02")):
    block = golden(os.path.join(golden_dir, name + ".hex"))
    for pick in range(3):
        write("plugin_answers", "%s-%d.bin" % (name, pick), bytes([TYPES.index(type_id), pick]) + block)
for index, type_id in enumerate(TYPES):
    if type_id.startswith("SPI") or type_id in ("BUS.CONTROL", "EXT.RIROVID", "EXT.KA.01", "PAR.LMR.01"):
        write("plugin_answers", "%s.bin" % type_id, bytes([index, index]) + bytes(range(256)))


def crc8(data):
    crc = 0
    for b in data:
        for _ in range(8):
            mix = (crc ^ b) & 1
            crc >>= 1
            if mix:
                crc ^= 0x8C
            b >>= 1
    return crc


def key_text(family, serial):
    body = [family, serial, 0x22, 0x33, 0x44, 0x55, 0x66]
    return "".join("%02X" % b for b in [crc8(body)] + body[::-1])


def password_key(password):
    digits = password.rjust(12, "0") + "01"
    return "%02X" % crc8(bytes.fromhex(digits)[::-1]) + digits


# Key base files: the first byte picks the mode (bit 0: passwords) and the slots (bit 1: 32).
write("key_base_file", "export-keys", b"\x02" + (key_text(0x01, 0x11) + ";Иванов И.И.\r\n;Пётр\r\n" +
      key_text(0x81, 0x12) + ";\r\n").encode("cp1251") + b"\r\n" * 29)
write("key_base_file", "utf8-owners", b"\x00" + (key_text(0x01, 0x21) + ";Сидоров\r\n;Охрана\r\n").encode())
write("key_base_file", "passwords", b"\x03" + (password_key("123") + ";Касса\r\n" +
      password_key("999999999999") + ";\r\n;\r\n").encode("cp1251"))
write("key_base_file", "bad-crc", b"\x02;ok\r\nA300000001B81C02;x\r\n")
write("key_base_file", "lf-only", b"\x00;a\n;b\n")
write("key_base_file", "zero-byte", b"\x02;a\r\n;b\r\n\x00junk\r\n")
write("key_base_file", "forty-lines", b"\x02" + b"".join(b";line %d\r\n" % i for i in range(40)))
# Owners whose windows-1251 bytes would read otherwise: as UTF-8 ("ВІ" is C2 B2), as a byte order
# mark ("п»ї") or as UTF-16 ("яю"); and an owner line that itself begins with a byte order mark.
write("key_base_file", "cp1251-as-utf8", b"\x02" + (key_text(0x01, 0x41) + ";ВІ\r\n;Ivanov\r\n;ЛЁ\r\n;ПЁ\r\n;е»»\r\n").encode())
write("key_base_file", "cp1251-as-marks", b"\x00" + "п»ї;x\r\n;y\r\n".encode())
write("key_base_file", "cp1251-as-utf16", b"\x02" + "яю;x\r\n".encode())
write("key_base_file", "mark-in-owner", b"\x02" + "\ufeff;Ёлка\r\n".encode())
