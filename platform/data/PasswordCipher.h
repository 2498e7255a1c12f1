#pragma once
// The keyed transform under which the dealership system keeps user passwords
// (GER_USUARIO.SENHA and its history). It sits here, below the client and the
// database tools, so the client's Cript/DeCript and the demo data generator
// write the same texts.
//
// Deterministic (equal passwords give equal texts, so a login can compare them)
// and reversible with the key:
//   t   = HMAC-SHA256(Kmac, plain)[0..16)                       (synthetic IV and tag)
//   c   = plain XOR HMAC-SHA256(Kenc, t || counter) blocks
//   out = base64url(t || c), no padding
// plain is the UTF-8 of the text; Kmac and Kenc are HMAC-SHA256 of the key with
// the labels "mac" and "enc". Decrypting recomputes the tag, so a text that was
// not made with the same key is refused rather than turned into garbage.
#include <QByteArray>
#include <QString>

namespace data {

// The key an installation uses unless its settings give another one.
QByteArray defaultPasswordKey();

QString encryptPassword(const QString& plain, const QByteArray& key);
// Raises EConvertError("Senha criptografada inválida.") for any text not made
// by encryptPassword with this key.
QString decryptPassword(const QString& stored, const QByteArray& key);

}  // namespace data
