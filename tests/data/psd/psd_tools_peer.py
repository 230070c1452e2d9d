"""psd-tools as a peer for the PSD codec tests.

  psd_tools_peer.py probe FILE            JSON on stdout: header, layer records, decoded channels (hex)
  psd_tools_peer.py resave IN OUT         parse and write back unchanged
  psd_tools_peer.py restyle IN OUT        hide layer 0, give every layer a blend mode, an opacity,
                                          and recompress each layer's channels (raw, RLE, ZIP, ZIP
                                          with prediction in turn)
  psd_tools_peer.py open FILE             open through the high-level API (exit status only)
"""
import json
import sys

from psd_tools.constants import BlendMode, Compression
from psd_tools.psd import PSD


def _mirrored_key(cls, value):
    # ImageMagick 6.9.11 writes some blend keys byte-reversed ("mron" for "norm").
    if isinstance(value, bytes) and len(value) == 4:
        try:
            return cls(value[::-1])
        except ValueError:
            return None
    return None


BlendMode._missing_ = classmethod(_mirrored_key)


def read(path, encoding="macroman"):
    with open(path, "rb") as f:
        return PSD.read(f, encoding=encoding)


def layer_parts(psd):
    info = psd.layer_and_mask_information.layer_info
    if info is None or info.layer_records is None:
        return [], []
    return list(info.layer_records), list(info.channel_image_data)


def summary(blocks):
    # How many entries psd-tools parsed from the blocks it understands.
    out = {}
    if blocks is None:
        return out
    for key, block in blocks.items():
        name = key.value.decode("latin-1") if hasattr(key, "value") else str(key)
        data = block.data
        if hasattr(data, "__len__") and not isinstance(data, (bytes, bytearray)):
            out[name] = len(data)
    return out


def probe(path):
    # ImageMagick stores layer names as UTF-8 without a Unicode name block.
    psd = read(path, encoding="utf-8")
    h = psd.header
    records, images = layer_parts(psd)
    layers = []
    for rec, chans in zip(records, images):
        channels = []
        for info, data in zip(rec.channel_info, chans):
            cid = int(info.id)
            if cid in (-2, -3):
                continue
            w, h2 = rec.right - rec.left, rec.bottom - rec.top
            decoded = data.get_data(w, h2, h.depth, h.version) if info.length > 0 else b""
            channels.append({"id": cid, "compression": int(data.compression), "data": decoded.hex()})
        layers.append({
            "name": rec.name,
            "rect": [rec.top, rec.left, rec.bottom, rec.right],
            "blend": rec.blend_mode.value.decode("latin-1"),
            "opacity": rec.opacity,
            "clipping": int(rec.clipping),
            "flags": int(rec.flags._value if hasattr(rec.flags, "_value") else 0),
            "visible": bool(rec.flags.visible),
            "channels": channels,
            "blocks": summary(rec.tagged_blocks),
        })
    print(json.dumps({"version": h.version, "channels": h.channels, "width": h.width,
                      "height": h.height, "depth": h.depth, "mode": int(h.color_mode),
                      "layers": layers,
                      "global_blocks": summary(psd.layer_and_mask_information.tagged_blocks)}))


def write(psd, path):
    with open(path, "wb") as f:
        psd.write(f)


def restyle(src, dst):
    psd = read(src)
    h = psd.header
    records, images = layer_parts(psd)
    modes = [BlendMode.MULTIPLY, BlendMode.SCREEN, BlendMode.OVERLAY, BlendMode.DIFFERENCE]
    kinds = [Compression.RAW, Compression.RLE, Compression.ZIP, Compression.ZIP_WITH_PREDICTION]
    for i, (rec, chans) in enumerate(zip(records, images)):
        rec.blend_mode = modes[i % len(modes)]
        rec.opacity = 200 - 20 * i
        if i == 0:
            rec.flags.visible = False
        w, h2 = rec.right - rec.left, rec.bottom - rec.top
        for k, (info, data) in enumerate(zip(rec.channel_info, chans)):
            plain = data.get_data(w, h2, h.depth, h.version)
            data.compression = kinds[(i + k) % len(kinds)]
            data.set_data(plain, w, h2, h.depth, h.version)
            info.length = len(data.data) + 2
    write(psd, dst)


def main():
    cmd = sys.argv[1]
    if cmd == "probe":
        probe(sys.argv[2])
    elif cmd == "resave":
        write(read(sys.argv[2]), sys.argv[3])
    elif cmd == "restyle":
        restyle(sys.argv[2], sys.argv[3])
    elif cmd == "open":
        from psd_tools import PSDImage
        img = PSDImage.open(sys.argv[2])
        img.composite()
        for layer in img.descendants():
            layer.name
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main()
