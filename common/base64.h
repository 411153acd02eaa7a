// Base64 codec (RFC 4648 standard alphabet, '=' padding) over two growable
// buffers. The decoder is lenient: it never fails, skips white space and
// gives every byte a value. Buffers grow in 4096-byte steps and are owned by
// the object; GetBinary and GetText point into them.
#pragma once


#include <cstdint>

class CBase64 {
public:
    struct Group {
        unsigned char data[4];
        unsigned char count;
    };

    CBase64() = default;
    CBase64(const CBase64&) = delete;
    CBase64& operator=(const CBase64&) = delete;
    virtual ~CBase64();

    virtual void EncodeCString(const char* s);
    virtual unsigned int Encode(const unsigned char* data, unsigned int len);
    virtual void DecodeCString(const char* s);
    virtual void Decode(const char* text, unsigned int len);
    virtual unsigned char* GetBinary();
    virtual unsigned char* GetBinaryAndLength(unsigned int* len);
    virtual char* GetText();
    virtual void ReserveText(unsigned int n);
    virtual void ReserveBinary(unsigned int n);
    virtual void SetText(const char* src, unsigned int n);
    virtual void SetBinary(const unsigned char* src, unsigned int n);
    virtual void EncodeGroup(const Group* in, char* out);
    virtual int DecodeGroup(const Group* in, unsigned char* out);
    virtual void SplitToSextets(unsigned char* out4, const unsigned char* in3);
    virtual void JoinSextets(unsigned char* out3, const unsigned char* in4);
    virtual int IsSkippable(char c);

    unsigned int GetTextLength() const { return textLength; }
    unsigned int GetBinaryLength() const { return binaryLength; }

private:
    unsigned char* binary = nullptr;
    char* text = nullptr;
    uint32_t binaryCapacity = 0;
    uint32_t textCapacity = 0;
    uint32_t binaryLength = 0;
    uint32_t textLength = 0;
    // During Encode, binary points at the caller's input and is not ours.
    bool binaryBorrowed = false;
};
