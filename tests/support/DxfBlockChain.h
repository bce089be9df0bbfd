#pragma once

// A DXF drawing whose blocks nest as deep as asked: block C0 holds one LINE,
// each block Ck inserts C(k-1), and the drawing inserts the last of them.
// Made as text in one pass, only the groups each record needs, since a
// chain of 100,000 links is megabytes.

#include <QByteArray>

#include <string>

namespace velmor::test {

inline QByteArray DxfBlockChain(int links)
{
    std::string text = "0\nSECTION\n2\nBLOCKS\n";
    text.reserve(static_cast<std::size_t>(links) * 40 + 256);
    const auto begin = [&text](int k) {
        text += "0\nBLOCK\n2\nC" + std::to_string(k) + "\n";
    };
    const auto insert = [&text](int k) {
        text += "0\nINSERT\n2\nC" + std::to_string(k) + "\n";
    };
    begin(0);
    text += "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n";
    for (int k = 1; k < links; ++k) {
        begin(k);
        insert(k - 1);
        text += "0\nENDBLK\n";
    }
    text += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    insert(links - 1);
    text += "0\nENDSEC\n0\nEOF\n";
    return QByteArray::fromStdString(text);
}

}  // namespace velmor::test
