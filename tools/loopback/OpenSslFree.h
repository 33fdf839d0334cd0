#pragma once

// The deleter that gives an OpenSSL object back to its own free function, for a std::unique_ptr
// that owns it: std::unique_ptr<X509, TOpenSslFree<X509_free>>.
template <auto Free> struct TOpenSslFree {
    template <typename T> void operator()(T* p) const { Free(p); }
};
