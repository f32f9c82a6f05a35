// Who the simulated phone says it is: the connection banner and the system properties.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace devicesim {

struct DeviceIdentity {
    std::string model;
    std::string androidVersion;

    // "Pixel 7" gives "pixel_7": the product and device names follow the model.
    std::string productName() const;
    // The SDK level of the Android release, empty for a release it does not know.
    std::string sdkLevel() const;
    // The leading number of the release ("7.1" gives 7); a release that does not start with one
    // counts as the newest.
    int majorVersion() const;
    // Shell v2 (exit status, separate stderr) arrived with Android 7.
    bool hasShellProtocol() const { return majorVersion() >= 7; }
    // toybox learned head -c in 0.7.5, first shipped with Android 9.
    bool hasHeadByteCount() const { return majorVersion() >= 9; }
    // find -printf came with toybox 0.8.1, first shipped with Android 11.
    bool hasFindPrintf() const { return majorVersion() >= 11; }
    // toybox's tar first shipped with Android 9; Android 7 and 8 have none.
    bool hasTar() const { return majorVersion() >= 9; }
    // Android 10 added /bin as a link to /system/bin.
    bool hasBinLink() const { return majorVersion() >= 10; }
    // SND2/RCV2 with Brotli, LZ4 and Zstandard compression came with Android 11.
    bool hasSendReceiveV2() const { return majorVersion() >= 11; }
    // So did wireless debugging with its pairing service.
    bool hasWirelessPairing() const { return majorVersion() >= 11; }
    // adbd counts acknowledged bytes per stream instead of writes from Android 12 on.
    bool hasDelayedAcknowledgements() const { return majorVersion() >= 12; }
    // Feature names announced in the connection banner; each is implemented by this phone.
    std::vector<std::string> advertisedFeatures() const;
    // "device::ro.product.name=…;ro.product.model=…;ro.product.device=…;features=…"
    std::string connectionBanner() const;
    // Name and value of every property getprop knows, in the order it lists them.
    std::vector<std::pair<std::string, std::string>> systemProperties() const;
};

} // namespace devicesim
