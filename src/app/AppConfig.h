#pragma once
// Compiled-in configuration: service keys and identifiers, the site's
// addresses, colours. The desktop runner may override the site root, the
// server hosts and the data directory (for the demo and for tests); nothing
// reads a configuration file.
#include <string>

#include "platform/graphics/Color.h"

namespace app {

// The application's name, as its window and its desktop entry show it.
inline constexpr const char* kApplicationName = "Quorlin神器";
// The name of the program's own folders (share/qrln, lib/qrln).
inline constexpr const char* kBundleName = "qrln";
// The secret the site's search API shares with the application: a search
// request is signed with the MD5 of this, "|" and the keyword.
inline constexpr const char* kSearchSalt = "qrln#search";

struct AppConfig {
    // One key for the push, analytics, update-check and share clients.
    std::string serviceAppKey = "5f3a9c2e7b1d4a6c8e0f2b4d";
    std::string weChatAppId = "wx7c3e9a1b5d2f4e60";
    std::string weChatAppSecret = "9e1f4c7a2b5d8e0f3a6c9b2e5d8f1a4c";
    std::string qqAppId = "1104938271";
    std::string qqAppKey = "Qm7xR2pL9vT4kW8z";
    // The site's start page: its host with the path "/".
    std::string siteRootURL = "https://www.quorlin.com/";
    // The application's own scheme for the payment app's return.
    std::string paymentReturnScheme = "qrlnpay";
    std::string paymentAppId = "300478156";
    // The payment service's RSA public key (1024 bits): Base64 of its DER
    // form. Paid results are accepted only with a signature it verifies.
    std::string paymentPublicKey =
        "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQCxDDSmrtCws8g+PscCX7K1h07U5thWsBxu"
        "0SjwScKz92GEFmKtxsPi0x+WNKL1MChlBjHH/xdsewHue6rjKx3NIGLEFEsKmeFxaQbzNNVs"
        "k2sHqVk2O8ZgMws5i2+O8C4noFuZDPlQXuZkgb7G/gXB8GSAAcQc9bl3ihFi9qfrywIDAQAB";
    std::string feedbackAppKey = "23571113";
    // The release notes (a short link) and the store's review page, opened
    // by the popover menu and the settings screen.
    std::string releaseNotesURL = "https://dwz.example/qrlnNotes";
    std::string reviewPageURL =
        "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/"
        "viewContentsUserReviews?type=Purple+Software&id=1048207319";
    // Advertising: the splash's and the banner's placements, the publisher
    // both answer with, and the interstitial's ad unit.
    std::string splashPlacementId = "2873645";
    std::string bannerPlacementId = "2873652";
    std::string adPublisherId = "c4a7e91b";
    std::string interstitialAdUnitId = "ca-app-pub-7281930465172830/5093817264";
    std::string rootTitle = "Quorlin神器";
    // The maker's update server (the descriptor lives at a fixed path on it).
    std::string updateServer = "http://update.quorlin.com";
    // The upload-token server's API (plain http; its path ends in "api/").
    std::string uploadTokenAPI = "http://upload.quorlin.com/qrlnstore/api/";
    // WeChat's open API.
    std::string weChatAPI = "https://api.weixin.qq.com";
    // The bundle's version ("CFBundleVersion").
    std::string bundleVersion = "1.0";
    graphics::Color navigationBarColor = graphics::Color::rgb255(252, 204, 25, 1);
    // Where the user defaults and the keychain live.
    std::string dataDirectory;
};

// The process's configuration (compiled-in values until the runner
// overrides some before launch).
AppConfig& config();

// The data directory the runner uses when none is given:
// $XDG_DATA_HOME/qrln, or ~/.local/share/qrln.
std::string defaultDataDirectory();

}  // namespace app
