#pragma once
// A second RSA key for the payment tests: a signature made with it must not
// verify with the application's compiled-in key (a test key of ours, made for
// these tests only).

namespace testing_support {

inline constexpr const char* kOtherPaymentPrivateKey =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIICdwIBADANBgkqhkiG9w0BAQEFAASCAmEwggJdAgEAAoGBAN7NJZ99knUf+c7i\n"
    "Q3GmhThSE5QnTdoYhLQRxS4W4nCGcSWkQSdg9oP6bwI4S945htxu5BNiI+iCj3zO\n"
    "szFrsIK1Cl1hM0kVimcBCE1jeQvm2r0rvND/6n5yDoMhLFSD80cAUDotjfLMrYwY\n"
    "ir0jlo7NMoBwPcKfGFdlrlXG2cllAgMBAAECgYBYhrrEPGjNEP95LH4P0lJspnAR\n"
    "FezhE4zm34ixX3Zpr4GVq0YYF3bbyc4B28yJZ+ImBAmrifsqj3Xj6V1Z7agcCVdJ\n"
    "2vejYbb4r4oZrA6fyqzBS9zAlrFOpKhTj5C7EEtWO6Gi9KldYjcWiCStJ7qEpTP8\n"
    "4dGCgjMS6XQwZpEIoQJBAPfubjKYdBXoUsl1cS3+cLFd1rb9J3+H1l2IV/+Ox6nX\n"
    "hbpfEd2/tjeCJ+8EdTPsn9nbOXMjjcfdbOHh7ApLmm8CQQDmDVpbf46sepLvHHuR\n"
    "fpRakK43bBgMC8bF4tBfT+YHbO82w6JP1389v1I860q5ZlTho4urj1mIcsjjNSd8\n"
    "1hNrAkEAt4ZHDCzNwWm33miQ3vr5cFGGHu5FzqE+jP3gJcwLAC4JT2wQTZUbzPsL\n"
    "lGI4X7dInHsqi5BF4yyE7K/Pic9tAQJAH9PbG2uTZqNyrqgnJGL5zWnU4JAQ56G9\n"
    "d2VA5N7d+UsF8XKxgxBSZ02P6CO5a9sPhUQmL68eePVAe8a/1tKbTwJBAMaTGUto\n"
    "qI6Rd6vooKfZUI/s9rlufnUKWwoJyS2WWG5cGW7FFS+97i9bt9YD8gbfyjR5bozF\n"
    "wueNgATV1fq/MfU=\n"
    "-----END PRIVATE KEY-----\n";
// Its public half, as Base64 of the DER form.
inline constexpr const char* kOtherPaymentPublicKey =
    "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQDezSWffZJ1H/"
    "nO4kNxpoU4UhOUJ03aGIS0EcUuFuJwhnElpEEnYPaD+m8COEve"
    "OYbcbuQTYiPogo98zrMxa7CCtQpdYTNJFYpnAQhNY3kL5tq9K7zQ/+p+cg6DISxUg/"
    "NHAFA6LY3yzK2MGIq9I5aOzTKAcD3CnxhXZa5VxtnJZQIDAQAB";

}  // namespace testing_support
