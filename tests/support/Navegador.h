#pragma once
// The tests' browser for the federated sign-in: a GET that follows redirects,
// as a browser does with the identity platform's answer, kept until the page
// arrives.
#include <QByteArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <memory>

namespace testsupport {

inline QByteArray navega(const QUrl& url)
{
    QNetworkAccessManager rede;
    QNetworkRequest pedido(url);
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> resposta(rede.get(pedido));
    QEventLoop loop;
    QObject::connect(resposta.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!resposta->isFinished())
        loop.exec();
    return resposta->readAll();
}

}  // namespace testsupport
